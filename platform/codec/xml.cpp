#include "platform/codec/xml.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

constexpr unsigned PARSE_FLAGS = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata_single;

// The code point at `text[i]` when it is a character XML 1.0 cannot carry. Bytes that are not
// UTF-8 are not characters and pass through unchanged.
std::optional<std::uint32_t> ForbiddenAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) -> std::uint32_t {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0U;
    };
    const std::uint32_t c = byte(i);
    if (c < 0x20) {
        return c == '\t' || c == '\n' || c == '\r' ? std::nullopt : std::optional(c);
    }
    if (c != 0xED && c != 0xEF) {  // the lead bytes of U+D000..U+DFFF and U+F000..U+FFFF
        return std::nullopt;
    }
    const std::uint32_t second = byte(i + 1);
    const std::uint32_t third = byte(i + 2);
    if ((second & 0xC0U) != 0x80U || (third & 0xC0U) != 0x80U) {
        return std::nullopt;
    }
    const std::uint32_t codePoint = ((c & 0x0FU) << 12U) | ((second & 0x3FU) << 6U) | (third & 0x3FU);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return surrogate || codePoint >= 0xFFFE ? std::optional(codePoint) : std::nullopt;
}

// Bytes of element text that are not copied as they stand: the escaped ones, line ends to
// rewrite, and every byte that may begin a character XML cannot carry.
constexpr std::array<bool, 256> MakeSpecial() {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 0x20; ++c) {
        table[c] = c != '\t' && c != '\n';
    }
    table['&'] = true;
    table['<'] = true;
    table['>'] = true;
    table[0xED] = true;
    table[0xEF] = true;
    return table;
}

constexpr std::array<bool, 256> SPECIAL = MakeSpecial();

constexpr std::string_view BOM = "\xEF\xBB\xBF";
// A line end and the indentation of the deeper levels, in one piece.
constexpr std::string_view LINE_AND_TABS = "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// Whether any of the 8 bytes may be special (see `SPECIAL`): a control character, '&', '<', '>'
// or a byte of a multi-byte character. Texts are mostly plain ASCII, so most of a text is
// passed over a word at a time.
constexpr bool MaySpecial(std::uint64_t word) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t v) { return ((v - ONES) & ~v & HIGHS) != 0; };
    const bool below = ((word - ONES * 0x20) & ~word & HIGHS) != 0;  // a byte below 0x20
    return below || (word & HIGHS) != 0 || hasZero(word ^ (ONES * '&')) || hasZero(word ^ (ONES * '<')) ||
           hasZero(word ^ (ONES * '>'));
}

}  // namespace

bool Xml::CanCarry(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ForbiddenAt(text, i)) {
            return false;
        }
    }
    return true;
}

namespace {

void Check(const pugi::xml_parse_result& result) {
    if (!result) {
        throw CodecError(std::string("malformed XML at offset ") + std::to_string(result.offset) + ": " +
                         result.description());
    }
}

}  // namespace

void Xml::Parse(pugi::xml_document& document, ByteView bytes) {
    Check(document.load_buffer(bytes.data(), bytes.size(), PARSE_FLAGS, pugi::encoding_utf8));
}

void Xml::ParseInPlace(pugi::xml_document& document, Bytes& bytes) {
    Check(document.load_buffer_inplace(bytes.data(), bytes.size(), PARSE_FLAGS, pugi::encoding_utf8));
}

XmlWriter::XmlWriter(Bytes& output) : _output(output) { Write(BOM); }

void XmlWriter::Reserve(std::size_t bytes) { _output.reserve(_output.size() + bytes); }

void XmlWriter::Write(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    _output.insert(_output.end(), bytes, bytes + text.size());
}

void XmlWriter::Indent(std::size_t depth) {
    if (depth < LINE_AND_TABS.size()) {
        Write(LINE_AND_TABS.substr(0, depth + 1));
        return;
    }
    _output.push_back('\n');
    _output.insert(_output.end(), depth, '\t');
}

std::string_view XmlWriter::OpenName() const { return std::string_view(_names).substr(_starts.back()); }

void XmlWriter::Open(std::string_view name) {
    if (!_starts.empty()) {
        if (_content == Content::Text) {
            throw std::logic_error("an XML element holding text cannot hold elements too");
        }
        if (_content == Content::None) {
            _output.push_back('>');
        }
    }
    if (!_first) {
        Indent(_starts.size());
    }
    _first = false;
    _output.push_back('<');
    Write(name);
    _starts.push_back(_names.size());
    _names.append(name);
    _content = Content::None;
}

void XmlWriter::Text(std::string_view text) {
    if (_starts.empty() || _content != Content::None) {
        throw std::logic_error("XML text must be the only content of an open element");
    }
    if (text.empty()) {
        return;
    }
    const std::size_t start = _output.size();
    _output.push_back('>');
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 8 == 0) {
            while (i + 8 <= text.size()) {
                std::uint64_t word = 0;
                std::memcpy(&word, text.data() + i, sizeof(word));
                if (MaySpecial(word)) {
                    break;
                }
                i += 8;
            }
            if (i == text.size()) {
                break;
            }
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (!SPECIAL[c]) {
            continue;
        }
        if (c >= 0x80 || c < 0x20) {
            if (const auto forbidden = ForbiddenAt(text, i)) {
                _output.resize(start);
                char code[16];
                std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(*forbidden));
                throw CodecError(std::string("text holding ") + code +
                                 ", which XML cannot carry, cannot be written (element <" +
                                 std::string(OpenName()) + ">)");
            }
            if (c != '\r') {
                continue;  // a lead byte of a character XML carries
            }
        }
        Write(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '&':
                Write("&amp;");
                break;
            case '<':
                Write("&lt;");
                break;
            case '>':
                Write("&gt;");
                break;
            default:  // a carriage return, alone or before a line feed
                _output.push_back('\n');
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                    run = i + 1;
                }
                break;
        }
    }
    Write(text.substr(run));
    _content = Content::Text;
}

void XmlWriter::Close() {
    if (_starts.empty()) {
        throw std::logic_error("no XML element is open");
    }
    switch (_content) {
        case Content::None:
            Write(" />");
            break;
        case Content::Text:
            Write("</");
            Write(OpenName());
            _output.push_back('>');
            break;
        case Content::Elements:
            Indent(_starts.size() - 1);
            Write("</");
            Write(OpenName());
            _output.push_back('>');
            break;
    }
    _names.resize(_starts.back());
    _starts.pop_back();
    _content = Content::Elements;
}

}  // namespace Platform
