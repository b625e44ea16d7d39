#include "daw/studio_one_song.hpp"

#include "daw/plugin_ids.hpp"
#include "daw/reader_result.hpp"
#include "daw/xml_document.hpp"
#include "daw/zip_archive.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace vireloup {

namespace {

// The element's child `tag` whose x:id is `id`.
pugi::xml_node child_with_id(pugi::xml_node element, const char* tag, std::string_view id)
{
    for (const pugi::xml_node child : element.children(tag)) {
        if (attribute_text(child, "x:id") == id) {
            return child;
        }
    }
    return {};
}

// The VST2 ID inside a "VST" + four-character ID class ID, as a decimal number.
std::optional<std::string> vst2_id_of(const std::string& hex)
{
    if (!hex.starts_with("565354")) {
        return std::nullopt;
    }
    return std::to_string(std::stoul(hex.substr(6, 8), nullptr, 16));
}

// The reference of a device slot, or nullopt for Studio One's own devices.
std::optional<FxReference> slot_reference(pugi::xml_node slot, std::string_view class_id)
{
    FxReference reference;
    reference.format = ProjectFormat::StudioOne;
    reference.tag = "VST";
    pugi::xml_node info =
        child_with_id(child_with_id(slot, "Attributes", "ghostData"), "Attributes", "classInfo");
    if (!info) {
        info = child_with_id(slot, "Attributes", "classInfo");
    }
    const std::optional<std::string> hex = class_id_hex(info ? attribute_text(info, "classID") : class_id);
    const std::string_view sub_category = attribute_text(info, "subCategory");
    const std::string_view kind = sub_category.substr(0, sub_category.find('/'));
    set_if_present(reference.name,
                   info ? attribute_text(info, "name")
                        : attribute_text(child_with_id(slot, "Attributes", "deviceData"), "name"));
    if (kind.starts_with("(Native)")) {
        return std::nullopt;
    }
    if (kind == "VST3") {
        reference.standard = PluginStandard::Vst3;
        reference.vst3_guid = hex;
    } else if (kind == "VST2") {
        reference.standard = PluginStandard::Vst2;
        if (hex) {
            reference.unique_id = vst2_id_of(*hex);
        }
    } else if (kind == "AudioUnit" || kind == "AU") {
        reference.standard = PluginStandard::AudioUnit;
        reference.tag = "AU";
    } else {
        reference.vst3_guid = hex;
    }
    return reference;
}

std::string read_device_file(pugi::xml_document& document, std::string& text,
                             std::vector<FxReference>& references)
{
    std::string error;
    if (!parse_xml_in_place(document, text, error)) {
        return error;
    }
    const auto visit = [&references](pugi::xml_node element) {
        const pugi::xml_node uid = child_with_id(element, "UID", "deviceClassID");
        if (uid) {
            if (auto reference = slot_reference(element, attribute_text(uid, "uid"))) {
                references.push_back(std::move(*reference));
            }
        }
        return true; // slots hold slots (chains of a combinator)
    };
    return for_each_element(document, visit, error) ? std::string() : error;
}

} // namespace

std::string read_studio_one_song(std::string_view file_bytes, std::vector<FxReference>& references)
{
    if (file_bytes.empty()) {
        return "Empty file";
    }
    std::string error;
    const std::unique_ptr<ZipArchive> archive = ZipArchive::open(file_bytes, error);
    if (!archive) {
        return "Not a Studio One song: " + error;
    }
    if (!archive->has_entry("metainfo.xml") && !archive->has_entry("Song/song.xml")) {
        return "Not a Studio One song: the ZIP archive holds neither metainfo.xml nor Song/song.xml";
    }
    std::vector<std::pair<std::string, ZipArchive::EntryAt>> device_files;
    const auto listed = archive->for_each_entry(
        [&device_files](std::string_view name, ZipArchive::EntryAt at) {
            if (name.starts_with("Devices/") && name.ends_with(".xml") &&
                name.find('/', 8) == std::string_view::npos) {
                device_files.emplace_back(name, at);
            }
            return true;
        },
        error);
    if (!listed) {
        return error;
    }
    std::size_t budget = decompressed_size_limit;
    for (const auto& [name, at] : device_files) {
        std::string text;
        if (!archive->read_at(at, name, budget, text, error)) {
            return error;
        }
        budget -= text.size();
        pugi::xml_document document;
        if (std::string failure = read_device_file(document, text, references); !failure.empty()) {
            return name + ": " + failure;
        }
    }
    return {};
}

#ifdef __cpp_lib_expected
ReaderResult read_studio_one_song_references(std::string_view file_bytes)
{
    return reader_result(read_studio_one_song, file_bytes);
}
#endif

} // namespace vireloup
