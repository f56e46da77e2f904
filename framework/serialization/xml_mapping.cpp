#include "framework/serialization/xml_mapping.hpp"

#include "platform/codec/xml.hpp"

namespace Fennowcraft::Xml {

std::string TextOf(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

void SetText(pugi::xml_node element, std::string_view text) { Platform::Xml::SetText(element, text); }

}  // namespace Fennowcraft::Xml
