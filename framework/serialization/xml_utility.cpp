/*
 * Parses XML into a heap-allocated pugixml document that the caller owns; node handles found in it
 * are valid only while that document lives.
 */
#include "framework/serialization/xml_utility.hpp"

namespace Fennowcraft {

XmlUtility::Reader XmlUtility::CreateXmlReader(const Platform::ByteBuffer& ms) {
    auto document = std::make_unique<pugi::xml_document>();
    Platform::Xml::Parse(*document, ms.Remaining());
    return document;
}

XmlUtility::Reader XmlUtility::CreateXmlReaderInPlace(Platform::Bytes& bytes) {
    auto document = std::make_unique<pugi::xml_document>();
    Platform::Xml::ParseInPlace(*document, bytes);
    return document;
}

}  // namespace Fennowcraft
