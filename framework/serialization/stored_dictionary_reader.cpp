#include "framework/serialization/stored_dictionary_reader.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace Fennowcraft::Detail {

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : _rest(text) {}

    bool Take(std::string_view literal) {
        if (_rest.substr(0, literal.size()) != literal) {
            return false;
        }
        _rest.remove_prefix(literal.size());
        return true;
    }
    bool AtEnd() const { return _rest.empty(); }

    // The raw (still escaped) text of `<string>...</string>` or `<string />`.
    bool TakeString(std::string_view& raw) {
        if (Take("<string />")) {
            raw = {};
            return true;
        }
        if (!Take("<string>")) {
            return false;
        }
        const std::size_t end = _rest.find('<');
        if (end == std::string_view::npos) {
            return false;
        }
        raw = _rest.substr(0, end);
        _rest.remove_prefix(end);
        // A carriage return reads as a line feed in XML, and a NUL byte ends the general reader's
        // text (and could never be written again): both are the general reader's to handle.
        // (Two memchr passes: find_first_of calls memchr once per character of the text.)
        return Take("</string>") && std::memchr(raw.data(), '\r', raw.size()) == nullptr &&
               std::memchr(raw.data(), '\0', raw.size()) == nullptr;
    }

    static void AppendUtf8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    static bool CharacterReference(std::string_view body, std::string& out) {
        std::uint32_t value = 0;
        const bool hex = !body.empty() && body.front() == 'x';
        if (hex) {
            body.remove_prefix(1);
        }
        if (body.empty() || body.size() > 6) {
            return false;
        }
        for (const char c : body) {
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            value = value * (hex ? 16U : 10U) + digit;
        }
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        AppendUtf8(out, value);
        return true;
    }

    // `raw` with its entity and character references replaced; false for references a document
    // of ours never holds.
    static bool Unescape(std::string_view raw, std::string& out) {
        out.clear();
        std::size_t amp = raw.find('&');
        if (amp == std::string_view::npos) {
            out.assign(raw);
            return true;
        }
        out.reserve(raw.size());
        while (amp != std::string_view::npos) {
            out.append(raw.substr(0, amp));
            raw.remove_prefix(amp + 1);
            const std::size_t semicolon = raw.find(';');
            if (semicolon == std::string_view::npos || semicolon > 8) {
                return false;
            }
            const std::string_view name = raw.substr(0, semicolon);
            raw.remove_prefix(semicolon + 1);
            if (name == "amp") {
                out += '&';
            } else if (name == "lt") {
                out += '<';
            } else if (name == "gt") {
                out += '>';
            } else if (name == "quot") {
                out += '"';
            } else if (name == "apos") {
                out += '\'';
            } else if (name.empty() || name.front() != '#' || !CharacterReference(name.substr(1), out)) {
                return false;
            }
            amp = raw.find('&');
        }
        out.append(raw);
        return true;
    }

private:
    std::string_view _rest;
};

}  // namespace

bool TryReadStoredDictionary(Platform::ByteView document, OrderedMap<std::string, std::string>& map) {
    if (!map.empty()) {
        return false;
    }
    Scanner scan(Platform::AsText(document));
    scan.Take("\xEF\xBB\xBF");
    if (scan.Take("<dictionary />")) {
        return scan.AtEnd();
    }
    if (!scan.Take("<dictionary>")) {
        return false;
    }
    // One pass: the map is filled as the entries are read, sized by a guess from the document's
    // length (the entries of a save are a few hundred bytes each).
    OrderedMap<std::string, std::string> read;
    read.Reserve(document.size() / 256 + 1);
    std::string_view key;
    std::string_view value;
    std::string keyText;
    std::string valueText;
    while (scan.Take("\n\t<item>\n\t\t<key>\n\t\t\t")) {
        if (!scan.TakeString(key) || !scan.Take("\n\t\t</key>\n\t\t<value>\n\t\t\t") ||
            !scan.TakeString(value) || !scan.Take("\n\t\t</value>\n\t</item>")) {
            return false;
        }
        if (!Scanner::Unescape(key, keyText) || !Scanner::Unescape(value, valueText) ||
            !read.Add(std::move(keyText), std::move(valueText))) {
            return false;  // an unusual reference or a repeated key: the general reader handles it
        }
    }
    if (!scan.Take("\n</dictionary>") || !scan.AtEnd()) {
        return false;
    }
    map = std::move(read);
    return true;
}

}  // namespace Fennowcraft::Detail
