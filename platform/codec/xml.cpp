#include "platform/codec/xml.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

class BytesWriter final : public pugi::xml_writer {
public:
    explicit BytesWriter(Bytes& output) : _output(output) {}
    void write(const void* data, size_t size) override {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        _output.insert(_output.end(), bytes, bytes + size);
    }

private:
    Bytes& _output;
};

constexpr unsigned SAVE_FLAGS = pugi::format_indent | pugi::format_indent_attributes |
                                pugi::format_write_bom | pugi::format_no_declaration;
constexpr unsigned PARSE_FLAGS = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata_single;

}  // namespace

void Xml::SaveTo(Bytes& output, const pugi::xml_document& document) {
    const std::size_t start = output.size();
    BytesWriter writer(output);
    document.save(writer, "\t", SAVE_FLAGS, pugi::encoding_utf8);
    // The writer ends the root element with a line feed; the stored form has none.
    if (output.size() > start && output.back() == '\n') {
        output.pop_back();
    }
}

namespace {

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

}  // namespace

bool Xml::CanCarry(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ForbiddenAt(text, i)) {
            return false;
        }
    }
    return true;
}

void Xml::SetText(pugi::xml_node element, std::string_view text) {
    bool carriageReturn = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto forbidden = ForbiddenAt(text, i)) {
            char name[16];
            std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(*forbidden));
            throw CodecError(std::string("text holding ") + name +
                             ", which XML cannot carry, cannot be written (element <" + element.name() +
                             ">)");
        }
        carriageReturn = carriageReturn || text[i] == '\r';
    }
    if (text.empty()) {
        return;
    }
    if (!carriageReturn) {
        element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
        return;
    }
    std::string content;
    content.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            content += text[i];
            continue;
        }
        content += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    element.append_child(pugi::node_pcdata).set_value(content.c_str());
}

Bytes Xml::Save(const pugi::xml_document& document) {
    Bytes output;
    SaveTo(output, document);
    return output;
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

}  // namespace Platform
