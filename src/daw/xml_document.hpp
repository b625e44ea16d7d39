#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace vireloup {

// The deepest element nesting a project's XML may have: 1,024 levels (real
// Live sets with racks in racks stay below 100).
inline constexpr std::size_t xml_depth_limit = 1024;

// The most elements a project's XML may have: 16 million. The parsed tree
// takes several times the text's size, so a small file that inflates to
// hundreds of MB of tiny elements is refused before it is parsed.
inline constexpr std::size_t xml_element_limit = std::size_t{16} << 20;

// Parses `text` in place into `document` (pugixml: element names are taken
// as written, so an undeclared prefix or a name holding "::" is no error),
// or says why the text is no well-formed XML, with the byte where it stops
// being one, in `error` (false), as when it holds more than
// xml_element_limit elements. `text` must outlive the document.
bool parse_xml_in_place(pugi::xml_document& document, std::string& text, std::string& error);

// Visits every element below `root` in document order, without recursion:
// `visit(element)` returns true to look inside it. False, with the reason
// in `error`, when the nesting passes xml_depth_limit.
template <typename Visit> bool for_each_element(pugi::xml_node root, Visit&& visit, std::string& error)
{
    std::size_t depth = 0;
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        bool descend = false;
        if (node.type() == pugi::node_element) {
            descend = visit(node);
        }
        if (descend && node.first_child()) {
            if (++depth > xml_depth_limit) {
                error = "XML nested deeper than " + std::to_string(xml_depth_limit) + " levels";
                return false;
            }
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == root) {
            break;
        }
        node = node.next_sibling();
    }
    return true;
}

// The element's attribute as text; empty when it has none.
inline std::string_view attribute_text(pugi::xml_node element, const char* name)
{
    return element.attribute(name).value();
}

} // namespace vireloup
