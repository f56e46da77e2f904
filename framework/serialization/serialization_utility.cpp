/*
 * Holds the non-template steps that surround the XML stage of the save pipeline. Saving compresses
 * and then encrypts; loading undoes the two in reverse order, so both sides must be given the same
 * compression flag and key. Base64 stays outside these two steps and is applied by the template
 * callers.
 */
#include "framework/serialization/serialization_utility.hpp"

#include "framework/log/dev_log.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/md5.hpp"

namespace Fennowcraft {

std::array<std::uint8_t, 16> SerializationUtility::GetMD5(Platform::ByteView bytes) {
    return Platform::Md5::Compute(bytes);
}

std::string SerializationUtility::GetMD5asBase64(Platform::ByteView bytes) {
    return Platform::Base64::Encode(GetMD5(bytes));
}

std::string SerializationUtility::ToStringBase64(Platform::ByteView bytes) {
    return Platform::Base64::Encode(bytes);
}

Platform::Bytes SerializationUtility::FromStringBase64(std::string_view text) {
    return Platform::Base64::Decode(text);
}

// Works in place: `buffer` comes in as XML and leaves as the stored bytes. Encrypted bytes hardly
// shrink, so compression has to run first.
void SerializationUtility::ClosePipeline(Platform::ByteBuffer& buffer, bool compress,
                                         const AESConfiguration* encrypt) {
    if (compress) {
        ZipUtility::ZipStream(&buffer, ZipUtility::WRITE_BUFFER_SIZE);
    }
    AESEncryption::EncryptStream(buffer, encrypt);
}

Platform::Bytes SerializationUtility::OpenPipeline(Platform::ByteView data, bool compressed,
                                                   const AESConfiguration* encryption) {
    Platform::ByteBuffer buffer;
    if (encryption != nullptr) {
        const Platform::Bytes plain = AESEncryption::Decrypt(data, encryption);
        ZipUtility::HandleDecompression(compressed, plain, buffer);
    } else {
        ZipUtility::HandleDecompression(compressed, data, buffer);
    }
    // `bytes` is a member, so returning it without the move would copy the whole document.
    return std::move(buffer.bytes);
}

void SerializationUtility::LogFailure(const std::exception& error) {
    DevLog::LogError(LOG_CATEGORY, std::string("Error on Serialization: ") + error.what());
    DevLog::LogException(LOG_CATEGORY, error);
}

}  // namespace Fennowcraft
