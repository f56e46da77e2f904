/*
 * Fills a fresh buffer from OpenSSL's generator, raising CodecError rather than returning it
 * unfilled.
 */
#include "platform/codec/secure_random.hpp"

#include <openssl/rand.h>

#include <climits>

#include "platform/codec/codec_error.hpp"

namespace Platform {

Bytes SecureRandom::Generate(std::size_t count) {
    Bytes bytes(count);
    // RAND_bytes takes an int length; a zero count skips it.
    if (count > static_cast<std::size_t>(INT_MAX) ||
        (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)) {
        throw CodecError("secure random source failed");
    }
    return bytes;
}

}  // namespace Platform
