#pragma once
// How objects map to XML elements (the object mapper of the save pipeline).
//
// `XmlMapping<T>` gives a type's root element name, a writer that fills the content of an element
// already opened under that name, and a reader that builds the value from such an element (raising
// `Platform::CodecError` on content it cannot read). Provided:
//  - text: a `string` element holding the text; integers: an `int` element in decimal;
//  - `std::optional<T>`: T's mapping (an absent value writes nothing);
//  - records with `static constexpr std::string_view XML_ROOT_NAME` and a `VisitFields` member:
//    one child element per field, named after the field, in visiting order; text is element
//    content, integers decimal, booleans "true"/"false", an absent optional field is left out,
//    nested records are nested elements. Reading takes each field from the first child of its
//    name, in any order; a missing child leaves the field as it is;
//  - types with their own `WriteXml`/`ReadXml` (see `SerializableDictionary`).

#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/codec/bytes.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/codec/xml.hpp"

namespace Fennowcraft {

template <class T>
struct XmlMapping;

namespace Xml {

// The element's text: its text and CDATA children joined (empty for `<a />`).
std::string TextOf(pugi::xml_node element);

template <std::integral T>
T ParseInteger(pugi::xml_node element) {
    const std::string text = TextOf(element);
    std::string_view digits = text;
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' || digits.front() == '\n' ||
                               digits.front() == '\r')) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\n' ||
                               digits.back() == '\r')) {
        digits.remove_suffix(1);
    }
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    T value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw Platform::CodecError("element <" + std::string(element.name()) +
                                   "> does not hold an integer: \"" + text + "\"");
    }
    return value;
}

template <class T>
concept Record = requires(T& value) {
    { T::XML_ROOT_NAME } -> std::convertible_to<std::string_view>;
};

template <class T>
concept SelfSerializing = requires(T& value, const T& constValue, pugi::xml_node node,
                                   Platform::XmlWriter& writer) {
    { T::XML_ROOT_NAME } -> std::convertible_to<std::string_view>;
    constValue.WriteXml(writer);
    value.ReadXml(node);
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

class FieldWriter;
class FieldReader;

// Field visitor that writes each field as a child element of the open element.
class FieldWriter {
public:
    explicit FieldWriter(Platform::XmlWriter& writer) : _writer(writer) {}

    template <class T>
    void Field(std::string_view name, const T& value) {
        if constexpr (IsOptional<T>::value) {
            if (value) {
                Field(name, *value);
            }
        } else {
            _writer.Open(name);
            WriteValue(_writer, value);
            _writer.Close();
        }
    }

    // Writes the content of the open element.
    template <class T>
    static void WriteValue(Platform::XmlWriter& writer, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            writer.Text(value);
        } else if constexpr (std::is_same_v<T, bool>) {
            writer.Text(value ? "true" : "false");
        } else if constexpr (std::is_integral_v<T>) {
            char digits[24];
            const auto result = std::to_chars(digits, digits + sizeof(digits), value);
            writer.Text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
        } else if constexpr (std::is_floating_point_v<T>) {
            char digits[40];
            const auto result = std::to_chars(digits, digits + sizeof(digits), value);
            writer.Text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
        } else if constexpr (Record<T>) {
            FieldWriter nested(writer);
            const_cast<T&>(value).VisitFields(nested);  // visitors only read through a writer
        } else {
            static_assert(sizeof(T) == 0, "no XML form for this field type");
        }
    }

private:
    Platform::XmlWriter& _writer;
};

// Field visitor that reads each field from the child element of its name.
class FieldReader {
public:
    explicit FieldReader(pugi::xml_node element) : _element(element) {}

    template <class T>
    void Field(std::string_view name, T& value) {
        const pugi::xml_node child = _element.child(std::string(name).c_str());
        if (!child) {
            return;
        }
        if constexpr (IsOptional<T>::value) {
            typename T::value_type inner{};
            ReadValue(child, inner);
            value = std::move(inner);
        } else {
            ReadValue(child, value);
        }
    }

    template <class T>
    static void ReadValue(pugi::xml_node child, T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            value = TextOf(child);
        } else if constexpr (std::is_same_v<T, bool>) {
            const std::string text = TextOf(child);
            if (text == "true" || text == "1") {
                value = true;
            } else if (text == "false" || text == "0") {
                value = false;
            } else {
                throw Platform::CodecError("element <" + std::string(child.name()) +
                                           "> does not hold a boolean");
            }
        } else if constexpr (std::is_integral_v<T>) {
            value = ParseInteger<T>(child);
        } else if constexpr (std::is_floating_point_v<T>) {
            const std::string text = TextOf(child);
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
                throw Platform::CodecError("element <" + std::string(child.name()) +
                                           "> does not hold a number");
            }
        } else if constexpr (Record<T>) {
            FieldReader nested(child);
            value.VisitFields(nested);
        } else {
            static_assert(sizeof(T) == 0, "no XML form for this field type");
        }
    }

private:
    pugi::xml_node _element;
};

}  // namespace Xml

template <>
struct XmlMapping<std::string> {
    static constexpr std::string_view ROOT_NAME = "string";
    static void Write(Platform::XmlWriter& writer, const std::string& value) { writer.Text(value); }
    static std::string Read(pugi::xml_node element) { return Xml::TextOf(element); }
};

template <>
struct XmlMapping<std::int32_t> {
    static constexpr std::string_view ROOT_NAME = "int";
    static void Write(Platform::XmlWriter& writer, std::int32_t value) {
        Xml::FieldWriter::WriteValue(writer, value);
    }
    static std::int32_t Read(pugi::xml_node element) { return Xml::ParseInteger<std::int32_t>(element); }
};

namespace Xml {
// Mappings may offer `TryReadStored(bytes, value)`: a fast reader for the exact document form
// they write, which declines (false) for anything else so that the general reader runs.
template <class T>
concept FastReadable = requires(Platform::ByteView bytes, T& value) {
    { XmlMapping<T>::TryReadStored(bytes, value) } -> std::same_as<bool>;
};
}  // namespace Xml

template <class T>
struct XmlMapping<std::optional<T>> {
    static constexpr std::string_view ROOT_NAME = XmlMapping<T>::ROOT_NAME;
    static bool TryReadStored(Platform::ByteView bytes,
                              std::optional<T>& value) requires Xml::FastReadable<T> {
        T inner{};
        if (!XmlMapping<T>::TryReadStored(bytes, inner)) {
            return false;
        }
        value = std::move(inner);
        return true;
    }
    static void Write(Platform::XmlWriter& writer, const std::optional<T>& value) {
        if (value) {
            XmlMapping<T>::Write(writer, *value);
        }
    }
    static std::optional<T> Read(pugi::xml_node element) { return XmlMapping<T>::Read(element); }
};

template <class T>
requires Xml::SelfSerializing<T>
struct XmlMapping<T> {
    static constexpr std::string_view ROOT_NAME = T::XML_ROOT_NAME;
    static void Write(Platform::XmlWriter& writer, const T& value) { value.WriteXml(writer); }
    static T Read(pugi::xml_node element) {
        T value;
        value.ReadXml(element);
        return value;
    }
    static bool TryReadStored(Platform::ByteView bytes, T& value) requires requires {
        value.TryReadStoredXml(bytes);
    }
    { return value.TryReadStoredXml(bytes); }
};

template <class T>
requires(Xml::Record<T> && !Xml::SelfSerializing<T>) struct XmlMapping<T> {
    static constexpr std::string_view ROOT_NAME = T::XML_ROOT_NAME;
    static void Write(Platform::XmlWriter& writer, const T& value) {
        Xml::FieldWriter::WriteValue(writer, value);
    }
    static T Read(pugi::xml_node element) {
        T value{};
        Xml::FieldReader::ReadValue(element, value);
        return value;
    }
};

}  // namespace Fennowcraft
