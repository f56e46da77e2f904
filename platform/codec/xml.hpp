#pragma once
// XML documents on pugixml, in the one form the save system stores.
//
// `Save` writes: the UTF-8 byte-order mark, no XML declaration, one element per line indented
// by one tab per level, an element holding only text on one line (`<a>text</a>`), an empty
// element as `<a />`, attributes each on their own line, text escaped as element content, line
// feeds as line ends and no line end after the root element. `Parse` reads a fragment (any
// number of top-level nodes), strips a byte-order mark, keeps a text that is only blanks when it
// is an element's only content, and raises `CodecError` for malformed input.
//
// Text enters a document through `SetText`, which keeps it to what the stored form can carry.

#include <pugixml.hpp>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace Platform {

class Xml {
public:
    // Makes `text` the element's only content (no content for empty text). A carriage return,
    // alone or before a line feed, is stored as a line feed, the stored form's line end. A
    // character XML 1.0 cannot carry (a control character other than tab, line feed and carriage
    // return, a surrogate, U+FFFE or U+FFFF) raises `CodecError` and leaves the element as it
    // was: no character reference is written in its place, since no reader would accept it.
    static void SetText(pugi::xml_node element, std::string_view text);
    // Whether `SetText` takes the text. A reader may still hand out text it does not take (from a
    // character reference such as "&#1;"), so a text that was read is not always writable.
    static bool CanCarry(std::string_view text) noexcept;

    static Bytes Save(const pugi::xml_document& document);
    // Appends the document to `output`.
    static void SaveTo(Bytes& output, const pugi::xml_document& document);
    static void Parse(pugi::xml_document& document, ByteView bytes);
    // Parses without copying: `bytes` is modified and must outlive `document`.
    static void ParseInPlace(pugi::xml_document& document, Bytes& bytes);
};

}  // namespace Platform
