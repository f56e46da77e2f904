#pragma once
// The save pipeline: object -> XML -> gzip (optional) -> AES (optional) -> Base64, and back.
//
// Writers log failures (category "Serialization") and return empty output. Readers never fail
// outward: any failure, including malformed Base64, gives the caller's default, silently.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/xml_utility.hpp"
#include "framework/serialization/zip_utility.hpp"
#include "platform/codec/bytes.hpp"

namespace Fennowcraft {

class SerializationUtility {
public:
    static constexpr std::string_view LOG_CATEGORY = "Serialization";

    static std::array<std::uint8_t, 16> GetMD5(Platform::ByteView bytes);
    static std::string GetMD5asBase64(Platform::ByteView bytes);
    static std::string ToStringBase64(Platform::ByteView bytes);
    // Raises `Platform::CodecError` for text that is not valid Base64.
    static Platform::Bytes FromStringBase64(std::string_view text);

    template <class T>
    static std::string SerializeToBase64(const T& obj, bool compress, const AESConfiguration* encryption) {
        return ToStringBase64(SerializeToByteArray(obj, compress, encryption));
    }

    template <class T>
    static Platform::Bytes SerializeToByteArray(const T& obj, bool compress,
                                                const AESConfiguration* encryption) {
        Platform::ByteBuffer save;
        SerializeIntoMem(obj, save, compress, encryption);
        return std::move(save.bytes);
    }

    template <class T>
    static T DeserializeFromByteArray(Platform::ByteView serializedData, T defaultValue, bool compressed,
                                      const AESConfiguration* encryption) {
        T result = std::move(defaultValue);
        try {
            Platform::Bytes xml = OpenPipeline(serializedData, compressed, encryption);
            if constexpr (Xml::FastReadable<T>) {
                T fast{};
                if (XmlMapping<T>::TryReadStored(xml, fast)) {
                    return fast;
                }
            }
            const XmlUtility::Reader reader = XmlUtility::CreateXmlReaderInPlace(xml);
            T read = result;
            if (XmlUtility::DeserializeXML(read, *reader)) {
                result = std::move(read);
            }
        } catch (const std::exception&) {
            // Unreadable data reads as the default.
        }
        return result;
    }

    template <class T>
    static T DeserializeFromBase64(std::string_view data, T defaultValue, bool compressed,
                                   const AESConfiguration* encrypted) {
        if (data.empty()) {
            return defaultValue;
        }
        Platform::Bytes bytes;
        try {
            bytes = FromStringBase64(data);
        } catch (const std::exception&) {
            return defaultValue;
        }
        return DeserializeFromByteArray<T>(bytes, std::move(defaultValue), compressed, encrypted);
    }

private:
    template <class T>
    static void SerializeIntoMem(const T& obj, Platform::ByteBuffer& save, bool compress,
                                 const AESConfiguration* encrypt) {
        try {
            Platform::ByteBuffer buffer;
            XmlUtility::ObjectToXMLStream(obj, buffer);
            ClosePipeline(buffer, compress, encrypt);
            save.Append(buffer.bytes);
        } catch (const std::exception& e) {
            LogFailure(e);
        }
    }

    // gzip and AES after the XML step (raises on failure).
    static void ClosePipeline(Platform::ByteBuffer& buffer, bool compress, const AESConfiguration* encrypt);
    // AES and gunzip before the XML step (raises on failure).
    static Platform::Bytes OpenPipeline(Platform::ByteView data, bool compressed,
                                        const AESConfiguration* encryption);
    static void LogFailure(const std::exception& error);
};

}  // namespace Fennowcraft
