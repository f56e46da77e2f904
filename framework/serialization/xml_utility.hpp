#pragma once
// The XML step of the save pipeline: the one writer form and the fragment reader.
//
// Documents are written in the stored form of `Platform::XmlWriter` (UTF-8 with byte-order mark, tab
// indentation, no declaration, no namespace declarations). Reading walks the elements of a
// fragment in document order and maps the first one named after the wanted type.

#include <cstddef>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

#include "framework/serialization/xml_mapping.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/codec/xml.hpp"

namespace Fennowcraft {

class XmlUtility {
public:
    using Reader = std::unique_ptr<pugi::xml_document>;

    // Appends the XML document of `obj` to the buffer. Raises on values XML cannot hold, with
    // the buffer as it was.
    template <class T>
    static void ObjectToXMLStream(const T& obj, Platform::ByteBuffer& file) {
        const std::size_t start = file.bytes.size();
        try {
            Platform::XmlWriter writer(file.bytes);
            writer.Open(XmlMapping<T>::ROOT_NAME);
            XmlMapping<T>::Write(writer, obj);
            writer.Close();
        } catch (...) {
            file.bytes.resize(start);
            throw;
        }
    }

    // Parses the buffer from its position as a fragment. Raises `CodecError` when malformed.
    static Reader CreateXmlReader(const Platform::ByteBuffer& ms);
    // The same, parsing the bytes in place (they are modified and must outlive the reader).
    static Reader CreateXmlReaderInPlace(Platform::Bytes& bytes);

    // True and `ret` set when an element named after T is found; false and `ret` unchanged at
    // the end of the input. Raises when the matching element cannot be mapped or the buffer is
    // not well-formed XML.
    template <class T>
    static bool DeserializeXML(T& ret, const Platform::ByteBuffer& ms) {
        const Reader reader = CreateXmlReader(ms);
        return DeserializeXML(ret, *reader);
    }

    template <class T>
    static bool DeserializeXML(T& ret, const pugi::xml_document& reader) {
        const std::string_view name = XmlMapping<T>::ROOT_NAME;
        const pugi::xml_node match = reader.find_node(
            [name](pugi::xml_node node) { return node.type() == pugi::node_element && name == node.name(); });
        if (!match) {
            return false;
        }
        ret = XmlMapping<T>::Read(match);
        return true;
    }
};

}  // namespace Fennowcraft
