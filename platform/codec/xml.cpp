#include "platform/codec/xml.hpp"

#include <string>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

class BytesWriter final : public pugi::xml_writer {
public:
    explicit BytesWriter(Bytes& output) : output_(output) {}
    void write(const void* data, size_t size) override {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        output_.insert(output_.end(), bytes, bytes + size);
    }

private:
    Bytes& output_;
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
