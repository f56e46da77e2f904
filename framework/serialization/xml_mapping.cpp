#include "framework/serialization/xml_mapping.hpp"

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

void SetText(pugi::xml_node element, std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        throw Platform::CodecError("text with a NUL character cannot be written as XML (element <" +
                                   std::string(element.name()) + ">)");
    }
    if (!text.empty()) {
        element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    }
}

}  // namespace Fennowcraft::Xml
