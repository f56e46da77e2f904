/*
 * Encrypts and decrypts whole buffers through OpenSSL's EVP interface. Both directions share one
 * routine that checks the sizes, sets up a context, processes the input and finishes the padding;
 * only decryption checks the length of its input first. Each failure surfaces as a CodecError.
 */
#include "platform/codec/aes_cbc.hpp"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key length alone picks the AES variant. OpenSSL receives bare pointers without lengths, so
// both sizes must be checked before set-up.
const EVP_CIPHER* CipherFor(ByteView key, ByteView iv) {
    if (iv.size() != AesCbc::BLOCK_SIZE) {
        throw CodecError("AES initialisation vector must be 16 bytes");
    }
    switch (key.size()) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            throw CodecError("AES key must be 16, 24 or 32 bytes");
    }
}

Bytes Run(ByteView key, ByteView iv, ByteView input, bool encrypt) {
    const EVP_CIPHER* cipher = CipherFor(key, iv);
    // OpenSSL takes int lengths; the margin of one block keeps the padded output length within int
    // as well.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - AesCbc::BLOCK_SIZE) {
        throw CodecError("AES input too large");
    }
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        throw CodecError("AES set-up failed");
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes encrypt to 16, and 16
    // bytes to 32.
    Bytes output(input.size() + AesCbc::BLOCK_SIZE);
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &produced, input.data(),
                         static_cast<int>(input.size())) != 1) {
        throw CodecError("AES failed");
    }
    int last = 0;
    // The final call writes the padded last block, or checks and strips the padding when
    // decrypting.
    if (EVP_CipherFinal_ex(context.get(), output.data() + produced, &last) != 1) {
        throw CodecError(encrypt ? "AES failed" : "AES decryption failed: wrong key or damaged data");
    }
    output.resize(static_cast<std::size_t>(produced) + static_cast<std::size_t>(last));
    return output;
}

}  // namespace

Bytes AesCbc::Encrypt(ByteView key, ByteView iv, ByteView plain) { return Run(key, iv, plain, true); }

Bytes AesCbc::Decrypt(ByteView key, ByteView iv, ByteView cipher) {
    if (cipher.empty() || cipher.size() % BLOCK_SIZE != 0) {
        throw CodecError("AES cipher text must be a non-empty multiple of 16 bytes");
    }
    return Run(key, iv, cipher, false);
}

}  // namespace Platform
