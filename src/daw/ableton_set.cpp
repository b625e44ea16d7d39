#include "daw/ableton_set.hpp"

#include "daw/bounded_inflate.hpp"
#include "daw/plugin_ids.hpp"
#include "daw/reader_result.hpp"
#include "daw/xml_document.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

namespace vireloup {

namespace {

// The Value attribute of the element's child `name`.
std::string_view value_of(pugi::xml_node element, const char* name)
{
    return element.child(name).attribute("Value").value();
}

FxReference reference_of(PluginStandard standard, const char* tag)
{
    FxReference reference;
    reference.tag = tag;
    reference.format = ProjectFormat::AbletonLive;
    reference.standard = standard;
    return reference;
}

FxReference vst2_reference(pugi::xml_node info)
{
    FxReference reference = reference_of(PluginStandard::Vst2, "VST");
    set_if_present(reference.name, value_of(info, "PlugName"));
    std::string_view file = value_of(info, "Path");
    if (file.empty()) {
        file = value_of(info, "FileName");
    }
    if (!file.empty()) {
        reference.file = std::string(file);
        reference.file_name = std::string(last_path_component(file));
    }
    reference.unique_id = unsigned_decimal_id(value_of(info, "UniqueId"));
    if (reference.unique_id && value_of(info, "IsShellClient") == "true") {
        reference.shell_id = reference.unique_id;
    }
    return reference;
}

// The class ID of a Uid element's four Fields, when all four are numbers.
std::optional<std::string> class_id_of(pugi::xml_node uid)
{
    static constexpr std::array<const char*, 4> fields = {"Fields.0", "Fields.1", "Fields.2", "Fields.3"};
    std::array<std::uint32_t, 4> words{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto number = unsigned_decimal_id(value_of(uid, fields[i]));
        if (!number) {
            return std::nullopt;
        }
        std::from_chars(number->data(), number->data() + number->size(), words[i]);
    }
    return class_id_of_words(words);
}

FxReference vst3_reference(pugi::xml_node info)
{
    FxReference reference = reference_of(PluginStandard::Vst3, "VST");
    set_if_present(reference.name, value_of(info, "Name"));
    reference.vst3_guid = class_id_of(info.child("Uid"));
    if (!reference.vst3_guid) {
        reference.vst3_guid = class_id_of(info.child("Preset").child("Vst3Preset").child("Uid"));
    }
    return reference;
}

FxReference au_reference(pugi::xml_node info)
{
    FxReference reference = reference_of(PluginStandard::AudioUnit, "AU");
    const std::string_view name = value_of(info, "Name");
    const std::string_view vendor = value_of(info, "Manufacturer");
    set_if_present(reference.name, name);
    set_if_present(reference.vendor, vendor);
    if (!name.empty() && !vendor.empty()) {
        reference.file = std::string(vendor) + ": " + std::string(name);
        reference.file_name = reference.file;
    }
    std::string codes;
    for (const char* code : {"ComponentType", "ComponentSubType", "ComponentManufacturer"}) {
        if (const auto number = unsigned_decimal_id(value_of(info, code))) {
            codes += codes.empty() ? "" : " ";
            codes += *number;
        }
    }
    set_if_present(reference.au_codes, codes);
    return reference;
}

// The text of the set into `text`: decompressed, or as it is when it is XML
// already. The reason when neither.
std::string set_text(std::string_view bytes, std::string& text)
{
    if (bytes.empty()) {
        return "Empty file";
    }
    if (looks_gzip(bytes)) {
        std::string error;
        return gunzip_bounded(bytes, decompressed_size_limit, text, error) ? std::string() : error;
    }
    std::string_view rest = bytes;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    const auto first = rest.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || rest[first] != '<') {
        return "Not an Ableton Live set: neither gzip-compressed nor XML";
    }
    if (bytes.size() > decompressed_size_limit) {
        return too_large_decompressed(decompressed_size_limit);
    }
    text.assign(bytes);
    return {};
}

// The major Live version of MinorVersion ("11.0_433" -> 11), or nullopt.
std::optional<int> live_version(std::string_view minor_version)
{
    int major = 0;
    const auto [stop, error] =
        std::from_chars(minor_version.data(), minor_version.data() + minor_version.size(), major);
    if (error != std::errc() || stop == minor_version.data()) {
        return std::nullopt;
    }
    return major;
}

} // namespace

std::string read_ableton_set(std::string_view file_bytes, std::vector<FxReference>& references)
{
    std::string text;
    if (std::string error = set_text(file_bytes, text); !error.empty()) {
        return error;
    }
    pugi::xml_document document;
    std::string error;
    if (!parse_xml_in_place(document, text, error)) {
        return error;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "Ableton") {
        return "Not an Ableton Live set: its root element is <" + std::string(root.name()) + ">";
    }
    const std::string_view minor_version = attribute_text(root, "MinorVersion");
    const std::optional<int> version = live_version(minor_version);
    if (!version || *version < 8 || *version > 12) {
        return "Unknown Ableton Live version \"" + std::string(minor_version) + "\" (Live 8 to 12 are read)";
    }
    const auto visit = [&references](pugi::xml_node element) {
        if (std::string_view(element.name()) != "PluginDesc") {
            return true;
        }
        for (const pugi::xml_node info : element.children()) {
            const std::string_view kind = info.name();
            if (kind == "VstPluginInfo") {
                references.push_back(vst2_reference(info));
            } else if (kind == "Vst3PluginInfo") {
                references.push_back(vst3_reference(info));
            } else if (kind == "AuPluginInfo") {
                references.push_back(au_reference(info));
            }
        }
        return false;
    };
    if (!for_each_element(root, visit, error)) {
        return error;
    }
    return {};
}

#ifdef __cpp_lib_expected
ReaderResult read_ableton_set_references(std::string_view file_bytes)
{
    return reader_result(read_ableton_set, file_bytes);
}
#endif

} // namespace vireloup
