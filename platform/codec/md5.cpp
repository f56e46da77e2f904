/*
 * Hashes a whole buffer in one OpenSSL call, raising CodecError if the call fails or the digest is
 * not 16 bytes.
 */
#include "platform/codec/md5.hpp"

#include <openssl/evp.h>

#include "platform/codec/codec_error.hpp"

namespace Platform {

Md5::Digest Md5::Compute(ByteView bytes) {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size()) {
        throw CodecError("MD5 digest failed");
    }
    return digest;
}

}  // namespace Platform
