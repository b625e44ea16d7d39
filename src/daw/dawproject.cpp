#include "daw/dawproject.hpp"

#include "daw/plugin_ids.hpp"
#include "daw/reader_result.hpp"
#include "daw/xml_document.hpp"
#include "daw/zip_archive.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace vireloup {

namespace {

// A four-character code or a decimal number, as an unsigned decimal number.
std::optional<std::string> code_or_number(std::string_view text)
{
    if (auto number = unsigned_decimal_id(text)) {
        return number;
    }
    if (const auto code = four_char_code(text)) {
        return std::to_string(*code);
    }
    return std::nullopt;
}

// An Audio Unit's three codes, when deviceID holds exactly three.
std::optional<std::string> au_codes_of(std::string_view id)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start <= id.size() && codes.size() <= 3) {
        std::size_t end = id.find_first_of(":, \t", start);
        if (end == std::string_view::npos) {
            end = id.size();
        }
        if (end > start) {
            const auto code = code_or_number(id.substr(start, end - start));
            if (!code) {
                return std::nullopt;
            }
            codes.push_back(*code);
        }
        start = end + 1;
    }
    if (codes.size() != 3) {
        return std::nullopt;
    }
    return codes[0] + " " + codes[1] + " " + codes[2];
}

std::optional<FxReference> reference_of(pugi::xml_node element)
{
    const std::string_view kind = element.name();
    FxReference reference;
    reference.format = ProjectFormat::DawProject;
    const std::string_view id = attribute_text(element, "deviceID");
    const std::string_view name = attribute_text(element, "deviceName");
    const std::string_view vendor = attribute_text(element, "deviceVendor");
    set_if_present(reference.name, name);
    set_if_present(reference.vendor, vendor);
    if (kind == "Vst2Plugin") {
        reference.tag = "VST";
        reference.standard = PluginStandard::Vst2;
        reference.unique_id = code_or_number(id);
    } else if (kind == "Vst3Plugin") {
        reference.tag = "VST";
        reference.standard = PluginStandard::Vst3;
        reference.vst3_guid = class_id_hex(id);
    } else if (kind == "ClapPlugin") {
        reference.tag = "CLAP";
        reference.standard = PluginStandard::Clap;
        set_if_present(reference.clap_id, id);
    } else if (kind == "AuPlugin") {
        reference.tag = "AU";
        reference.standard = PluginStandard::AudioUnit;
        reference.au_codes = au_codes_of(id);
        if (!name.empty() && !vendor.empty()) {
            reference.file = std::string(vendor) + ": " + std::string(name);
            reference.file_name = reference.file;
        }
    } else {
        return std::nullopt;
    }
    return reference;
}

} // namespace

std::string read_dawproject(std::string_view file_bytes, std::vector<FxReference>& references)
{
    if (file_bytes.empty()) {
        return "Empty file";
    }
    std::string error;
    const std::unique_ptr<ZipArchive> archive = ZipArchive::open(file_bytes, error);
    if (!archive) {
        return "Not a DAWproject file: " + error;
    }
    if (!archive->has_entry("project.xml")) {
        if (archive->has_entry("project.json")) {
            return "A DAWproject draft (project.json) from before version 1.0, which is not read";
        }
        return "Not a DAWproject file: the ZIP archive holds no project.xml";
    }
    std::string text;
    if (!archive->read("project.xml", decompressed_size_limit, text, error)) {
        return error;
    }
    pugi::xml_document document;
    if (!parse_xml_in_place(document, text, error)) {
        return "project.xml: " + error;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "Project") {
        return "Not a DAWproject file: project.xml's root element is <" + std::string(root.name()) + ">";
    }
    const std::string_view version = attribute_text(root, "version");
    if (version != "1" && !version.starts_with("1.")) {
        return "Unknown DAWproject version \"" + std::string(version) + "\" (1.x is read)";
    }
    const auto visit = [&references](pugi::xml_node element) {
        if (auto reference = reference_of(element)) {
            references.push_back(std::move(*reference));
        }
        return true; // a plug-in's own device chain, if any, is read too
    };
    if (!for_each_element(root, visit, error)) {
        return error;
    }
    return {};
}

#ifdef __cpp_lib_expected
ReaderResult read_dawproject_references(std::string_view file_bytes)
{
    return reader_result(read_dawproject, file_bytes);
}
#endif

} // namespace vireloup
