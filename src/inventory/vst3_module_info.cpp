#include "inventory/vst3_module_info.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <memory>

namespace vireloup {

namespace {

// Skips a comment starting at `at`, if one does; returns where it ends.
std::size_t skip_comment(std::string_view text, std::size_t at)
{
    if (text.substr(at, 2) == "//") {
        const std::size_t end = text.find('\n', at);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (text.substr(at, 2) == "/*") {
        const std::size_t end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return at;
}

// The JSON5 that the SDK writes turned into JSON: comments and commas before
// a closing bracket or brace dropped, strings kept as they are.
std::string json5_to_json(std::string_view text)
{
    std::string json;
    json.reserve(text.size());
    std::size_t pending_comma = std::string::npos; // where in `json` a comma waits
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t after_comment = skip_comment(text, at);
        if (after_comment != at) {
            at = after_comment;
            continue;
        }
        const char c = text[at];
        if (c == '"') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
            json.append(text.substr(at, end - at));
            pending_comma = std::string::npos;
            at = end;
            continue;
        }
        if ((c == '}' || c == ']') && pending_comma != std::string::npos) {
            json[pending_comma] = ' ';
        }
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            pending_comma = c == ',' ? json.size() : std::string::npos;
        }
        json += c;
        ++at;
    }
    return json;
}

} // namespace

std::optional<std::string> normalised_class_id(std::string_view cid)
{
    std::string digits;
    for (const char c : cid) {
        if (c == '{' || c == '}' || c == '-' || c == ' ') {
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (digits.size() != 32) {
        return std::nullopt;
    }
    return digits;
}

std::optional<PluginIds> parse_module_info(std::string_view text)
{
    const nlohmann::json info = nlohmann::json::parse(json5_to_json(text), nullptr, false);
    if (info.is_discarded() || !info.is_object()) {
        return std::nullopt;
    }
    PluginIds found;
    const auto classes = info.find("Classes");
    if (classes == info.end() || !classes->is_array()) {
        return found;
    }
    for (const nlohmann::json& entry : *classes) {
        if (!entry.is_object() || entry.value("Category", nlohmann::json()) != "Audio Module Class") {
            continue;
        }
        const nlohmann::json cid = entry.value("CID", nlohmann::json());
        const std::optional<std::string> id =
            cid.is_string() ? normalised_class_id(cid.get<std::string>()) : std::nullopt;
        if (!id) {
            continue;
        }
        const nlohmann::json name = entry.value("Name", nlohmann::json());
        found.ids.push_back(*id);
        found.names.push_back(name.is_string() ? name.get<std::string>() : std::string());
    }
    return found;
}

PluginIds read_vst3_bundle_ids_in(const OpenFolder& folder, std::string_view bundle_name)
{
    for (const char* inner : {"/Contents/Resources/moduleinfo.json", "/Contents/moduleinfo.json"}) {
        const std::string name = std::string(bundle_name) + inner;
        const std::optional<EntryStatus> status = folder.status(name, true);
        if (!status) {
            continue;
        }
        if (status->size > max_module_info_bytes) {
            return {};
        }
        const auto size = static_cast<std::size_t>(status->size);
        const auto buffer = std::make_unique_for_overwrite<char[]>(size);
        const HeadRead head = folder.read_head(name, std::span<char>(buffer.get(), size));
        if (!head.opened || head.read_failed) {
            return {};
        }
        return parse_module_info(head.bytes).value_or(PluginIds{});
    }
    return {};
}

PluginIds read_vst3_bundle_ids(const std::string& bundle_path, FolderAccess access)
{
    return read_vst3_bundle_ids_in(*access(), bundle_path);
}

} // namespace vireloup
