#pragma once
// XML documents in the one form the save system stores.
//
// `XmlWriter` writes: the UTF-8 byte-order mark, no XML declaration, one element per line
// indented by one tab per level, an element holding only text on one line (`<a>text</a>`), an
// empty element as `<a />`, text escaped as element content, line feeds as line ends and no line
// end after the root element. It writes straight into the output buffer, with no document tree
// in between. `Parse` (on pugixml) reads a fragment (any number of top-level nodes), strips a
// byte-order mark, keeps a text that is only blanks when it is an element's only content, and
// raises `CodecError` for malformed input.

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/bytes.hpp"

namespace Platform {

class Xml {
public:
    // Whether `XmlWriter::Text` takes the text. A reader may still hand out text it does not take
    // (from a character reference such as "&#1;"), so a text that was read is not always writable.
    static bool CanCarry(std::string_view text) noexcept;

    static void Parse(pugi::xml_document& document, ByteView bytes);
    // Parses without copying: `bytes` is modified and must outlive `document`.
    static void ParseInPlace(pugi::xml_document& document, Bytes& bytes);
};

// Appends one document to a byte buffer, one element at a time (`Open`, at most one `Text`, or
// child elements, then `Close`). Element names are written as given.
class XmlWriter {
public:
    // Writes the byte-order mark.
    explicit XmlWriter(Bytes& output);
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Room for `bytes` more of output, for callers that know the document's size roughly.
    void Reserve(std::size_t bytes);
    // Opens a child of the open element (the root when none is open). Raises `std::logic_error`
    // inside an element that holds text.
    void Open(std::string_view name);
    // Makes `text` the open element's only content (no content for empty text). A carriage
    // return, alone or before a line feed, is stored as a line feed, the stored form's line end.
    // A character XML 1.0 cannot carry (a control character other than tab, line feed and
    // carriage return, a surrogate, U+FFFE or U+FFFF) raises `CodecError` and writes nothing: no
    // character reference is written in its place, since no reader would accept it. Raises
    // `std::logic_error` when the element already has content.
    void Text(std::string_view text);
    // Closes the open element.
    void Close();

private:
    enum class Content : unsigned char { None, Text, Elements };

    void Write(std::string_view text);
    void Indent(std::size_t depth);
    std::string_view OpenName() const;

    Bytes& _output;
    std::string _names;                // the open elements' names, one after another
    std::vector<std::size_t> _starts;  // where each open element's name starts in `_names`
    Content _content = Content::None;  // of the innermost open element
    bool _first = true;                // nothing written yet but the byte-order mark
};

}  // namespace Platform
