// Feeds arbitrary bytes to the session reader. The reader must never crash or
// hang, and whatever it accepts must pass the rules, checked here on their own:
// well-formed UTF-8 without a byte-order mark, one JSON object whose "version"
// is the string "1.0", every known member of its type. An accepted session
// written out again must read back the same.
#include "session/session_data.hpp"

#include <nlohmann/json.hpp>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using vireloup::SessionData;
using vireloup::SessionReadError;
using Json = nlohmann::json; // a plain map: the last of duplicate keys counts here too

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool is_utf8(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

bool is_string_array(const Json& value)
{
    if (!value.is_array()) {
        return false;
    }
    for (const auto& element : value) {
        if (!element.is_string()) {
            return false;
        }
    }
    return true;
}

void check_accepted(std::string_view bytes, const SessionData& data)
{
    require(!bytes.starts_with("\xEF\xBB\xBF"));
    require(is_utf8(bytes));
    const Json root = Json::parse(bytes, nullptr, false);
    require(!root.is_discarded() && root.is_object());
    require(root.contains("version") && root["version"] == "1.0" && data.version == "1.0");

    require(root.contains("timestamp") == data.timestamp.has_value());
    if (data.timestamp) {
        require(root["timestamp"].is_string() && root["timestamp"] == *data.timestamp);
    }
    require(root.contains("step") == data.step.has_value());
    if (data.step) {
        require(root["step"].is_number() && root["step"].get<double>() == static_cast<double>(*data.step));
    }
    require(root.contains("rpp_files") == data.rpp_files.has_value());
    if (data.rpp_files) {
        require(is_string_array(root["rpp_files"]) && root["rpp_files"] == Json(*data.rpp_files));
    }
    require(root.contains("plugin_folders") == data.plugin_folders.has_value());
    if (data.plugin_folders) {
        require(is_string_array(root["plugin_folders"]) &&
                root["plugin_folders"] == Json(*data.plugin_folders));
    }
    require(root.contains("analyzed_plugins") == data.analyzed_plugins.has_value());
    if (data.analyzed_plugins) {
        const Json& analyzed = root["analyzed_plugins"];
        require(analyzed.is_object() && analyzed.size() == data.analyzed_plugins->size());
        for (const auto& [project, names] : analyzed.items()) {
            require(is_string_array(names));
            const auto* kept = data.analyzed_plugins->find(project);
            require(kept != nullptr);
            require(kept->size() <= names.size());
            for (const auto& name : names) {
                require(kept->contains(name.get<std::string>()));
            }
        }
    }

    // What is written from an accepted session reads back as the same session.
    const auto again = vireloup::parse_session_bytes(vireloup::session_file_text(data));
    require(again.session && *again.session == data);
}

void check_refused(std::string_view bytes, const SessionReadError& error)
{
    if (error.kind == SessionReadError::Kind::IncompatibleVersion) {
        const Json root = Json::parse(bytes, nullptr, false);
        require(!root.is_discarded() && root.is_object());
        require(!root.contains("version") || root["version"] != "1.0");
    } else {
        require(!error.description.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = vireloup::parse_session_bytes(bytes);
    if (parsed.session) {
        check_accepted(bytes, *parsed.session);
    } else {
        check_refused(bytes, parsed.error);
    }
    return 0;
}
