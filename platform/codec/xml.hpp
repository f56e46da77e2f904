#pragma once
// XML documents on pugixml, in the one form the save system stores.
//
// `Save` writes: the UTF-8 byte-order mark, no XML declaration, one element per line indented
// by one tab per level, an element holding only text on one line (`<a>text</a>`), an empty
// element as `<a />`, attributes each on their own line, text escaped as element content, line
// feeds as line ends and no line end after the root element. `Parse` reads a fragment (any
// number of top-level nodes), strips a byte-order mark, keeps a text that is only blanks when it
// is an element's only content, and raises `CodecError` for malformed input.

#include <pugixml.hpp>

#include "platform/codec/bytes.hpp"

namespace Platform {

class Xml {
public:
    static Bytes Save(const pugi::xml_document& document);
    // Appends the document to `output`.
    static void SaveTo(Bytes& output, const pugi::xml_document& document);
    static void Parse(pugi::xml_document& document, ByteView bytes);
    // Parses without copying: `bytes` is modified and must outlive `document`.
    static void ParseInPlace(pugi::xml_document& document, Bytes& bytes);
};

}  // namespace Platform
