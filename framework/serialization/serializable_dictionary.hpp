#pragma once
// A text map (insertion-ordered) with its own XML form, the body of the slot storage:
//
//   <dictionary>
//   	<item>
//   		<key>
//   			<string>the key</string>
//   		</key>
//   		<value>
//   			<string>the value</string>
//   		</value>
//   	</item>
//   </dictionary>
//
// An empty map is `<dictionary />`. Write errors are logged ("[SDIC] Write Exception ...") and
// raised again, so the whole serialisation fails rather than storing part of the map. Read errors
// are logged ("[SDIC] Read Exception ...") and end reading; the entries read before stay (a
// repeated key is such an error).

#include <cstddef>
#include <exception>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/serialization/ordered_map.hpp"
#include "framework/serialization/stored_dictionary_reader.hpp"
#include "framework/serialization/xml_mapping.hpp"
#include "platform/codec/xml.hpp"

namespace Fennowcraft {

namespace Detail {
void LogDictionaryError(std::string_view what, const std::exception& error);
[[noreturn]] void ThrowDictionaryFormat(std::string_view message);
}  // namespace Detail

template <class TKey = std::string, class TValue = std::string>
class SerializableDictionary : public OrderedMap<TKey, TValue> {
public:
    static constexpr std::string_view XML_ROOT_NAME = "dictionary";

    SerializableDictionary() = default;
    SerializableDictionary(const SerializableDictionary&) = default;
    SerializableDictionary(SerializableDictionary&&) noexcept = default;
    SerializableDictionary& operator=(const SerializableDictionary&) = default;
    SerializableDictionary& operator=(SerializableDictionary&&) noexcept = default;
    virtual ~SerializableDictionary() = default;

    // No schema is published.
    virtual const void* GetSchema() const { return nullptr; }

    // Reads the items of `reader`, the `dictionary` element, into this map.
    virtual void ReadXml(pugi::xml_node reader) {
        try {
            std::size_t items = 0;
            for (pugi::xml_node node = reader.first_child(); node; node = node.next_sibling()) {
                ++items;
            }
            this->Reserve(this->size() + items);
            for (pugi::xml_node node = Skip(reader.first_child()); node; node = Skip(node.next_sibling())) {
                if (node.type() != pugi::node_element || std::string_view(node.name()) != "item") {
                    Detail::ThrowDictionaryFormat("unexpected content in <dictionary>: <" +
                                                  std::string(node.name()) + ">");
                }
                pugi::xml_node keyNode = Element(node.first_child(), "key");
                pugi::xml_node valueNode = Element(keyNode.next_sibling(), "value");
                if (Skip(valueNode.next_sibling())) {
                    Detail::ThrowDictionaryFormat("unexpected content in <item> after <value>");
                }
                TKey key =
                    XmlMapping<TKey>::Read(Element(keyNode.first_child(), XmlMapping<TKey>::ROOT_NAME));
                TValue value =
                    XmlMapping<TValue>::Read(Element(valueNode.first_child(), XmlMapping<TValue>::ROOT_NAME));
                if (!this->Add(std::move(key), std::move(value))) {
                    Detail::ThrowDictionaryFormat("an item with the same key has already been added");
                }
            }
            ReadMoreXML(reader);
        } catch (const std::exception& e) {
            Detail::LogDictionaryError("[SDIC] Read Exception ", e);
        }
    }

    // Writes the items into `writer`, inside the already opened `dictionary` element.
    virtual void WriteXml(Platform::XmlWriter& writer) const {
        try {
            if constexpr (std::is_same_v<TKey, std::string> && std::is_same_v<TValue, std::string>) {
                std::size_t texts = 0;
                for (const auto& [key, value] : *this) {
                    texts += key.size() + value.size();
                }
                writer.Reserve(texts + this->size() * ITEM_MARKUP_SIZE);
            }
            for (const auto& [key, value] : *this) {
                writer.Open("item");
                writer.Open("key");
                writer.Open(XmlMapping<TKey>::ROOT_NAME);
                XmlMapping<TKey>::Write(writer, key);
                writer.Close();
                writer.Close();
                writer.Open("value");
                writer.Open(XmlMapping<TValue>::ROOT_NAME);
                XmlMapping<TValue>::Write(writer, value);
                writer.Close();
                writer.Close();
                writer.Close();
            }
            WriteMoreXML(writer);
        } catch (const std::exception& e) {
            Detail::LogDictionaryError("[SDIC] Write Exception ", e);
            throw;
        }
    }

    // Reads the exact document `WriteXml` produces for a text map (see the stored-form reader);
    // false, with the map unchanged, for any other document, for other key or value types and
    // for derived maps with more content.
    virtual bool TryReadStoredXml(Platform::ByteView document) {
        if constexpr (std::is_same_v<TKey, std::string> && std::is_same_v<TValue, std::string>) {
            return Detail::TryReadStoredDictionary(document, *this);
        } else {
            return false;
        }
    }

protected:
    // Hooks for derived maps, run after the items; no effect here.
    virtual void ReadMoreXML(pugi::xml_node /*reader*/) {}
    virtual void WriteMoreXML(Platform::XmlWriter& /*writer*/) const {}

private:
    // The markup around one text entry's key and value, escapes aside.
    static constexpr std::size_t ITEM_MARKUP_SIZE = 112;

    // The node itself, or the next sibling that is not blank text between elements.
    static pugi::xml_node Skip(pugi::xml_node node) {
        while (node && node.type() == pugi::node_pcdata &&
               std::string_view(node.value()).find_first_not_of(" \t\r\n") == std::string_view::npos) {
            node = node.next_sibling();
        }
        return node;
    }

    static pugi::xml_node Element(pugi::xml_node node, std::string_view name) {
        node = Skip(node);
        if (!node || node.type() != pugi::node_element || name != node.name()) {
            Detail::ThrowDictionaryFormat("expected <" + std::string(name) + "> in <dictionary>");
        }
        return node;
    }
};

}  // namespace Fennowcraft
