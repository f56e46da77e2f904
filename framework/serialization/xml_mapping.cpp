/*
 * Gathers an element's text from its direct children only, in document order, so text inside
 * nested elements is left out.
 */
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

}  // namespace Fennowcraft::Xml
