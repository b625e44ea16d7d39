#include "daw/xml_document.hpp"

#include <algorithm>

namespace vireloup {

bool parse_xml_in_place(pugi::xml_document& document, std::string& text, std::string& error)
{
    // Entities and character references are replaced; end-of-line
    // normalisation, comments and processing instructions are not needed.
    constexpr unsigned options = pugi::parse_escapes | pugi::parse_cdata;
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '<')) > xml_element_limit) {
        error = "XML of more than " + std::to_string(xml_element_limit) + " elements: not read";
        return false;
    }
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(text.data(), text.size(), options, pugi::encoding_auto);
    if (!result) {
        error =
            "Damaged XML: " + std::string(result.description()) + " at byte " + std::to_string(result.offset);
        return false;
    }
    if (!document.document_element()) {
        error = "Damaged XML: no root element";
        return false;
    }
    return true;
}

} // namespace vireloup
