#include "common/utf8_validation.hpp"
#include "session/session_data.hpp"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <vector>

namespace vireloup {

namespace {

// A JSON object keeps its members in a sorted map here: look-ups stay cheap in
// files with thousands of projects. The one order that matters, that of the
// analysed projects, is recorded while parsing.
using Json = nlohmann::json;
using Kind = SessionReadError::Kind;

SessionParse cannot_load(std::string description)
{
    return {std::nullopt, SessionReadError{Kind::CannotLoad, std::move(description)}};
}

std::string wrong_type(const char* key, const char* expected)
{
    return std::string("\"") + key + "\" is not " + expected;
}

// The library's messages begin with "[json.exception.parse_error.101] ".
std::string without_exception_tag(const char* message)
{
    std::string_view text = message;
    if (text.starts_with('[')) {
        const auto end = text.find("] ");
        if (end != std::string_view::npos) {
            text.remove_prefix(end + 2);
        }
    }
    return std::string(text);
}

std::optional<int> whole_int(const Json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto number = value.get<std::int64_t>();
        if (number >= INT_MIN && number <= INT_MAX) {
            return static_cast<int>(number);
        }
    } else if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT_MAX)) {
            return static_cast<int>(number);
        }
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> string_list(const Json& value)
{
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

// The members of the last top-level "analyzed_plugins" object, in the order in
// which each key first stands in it (of duplicate keys the last value counts).
class ProjectOrder {
public:
    bool operator()(int depth, Json::parse_event_t event, const Json& parsed)
    {
        if (event != Json::parse_event_t::key) {
            return true;
        }
        if (depth == 1) {
            in_analysis_ = parsed.get_ref<const std::string&>() == "analyzed_plugins";
            if (in_analysis_) {
                order_.clear();
                seen_.clear();
            }
        } else if (depth == 2 && in_analysis_) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (seen_.insert(key).second) {
                order_.push_back(key);
            }
        }
        return true;
    }
    [[nodiscard]] const std::vector<std::string>& order() const { return order_; }

private:
    bool in_analysis_ = false;
    std::vector<std::string> order_;
    std::unordered_set<std::string> seen_;
};

std::optional<AnalyzedPlugins> analysis_results(const Json& value, const std::vector<std::string>& order)
{
    if (!value.is_object() || value.size() != order.size()) {
        return std::nullopt;
    }
    AnalyzedPlugins analyzed;
    analyzed.reserve(value.size());
    for (const auto& project : order) {
        const auto names = value.find(project);
        if (names == value.end()) {
            return std::nullopt;
        }
        auto list = string_list(*names);
        if (!list) {
            return std::nullopt;
        }
        analyzed.insert_or_assign(project, PluginNameSet(std::make_move_iterator(list->begin()),
                                                         std::make_move_iterator(list->end())));
    }
    return analyzed;
}

SessionParse session_from_json(const Json& root, const std::vector<std::string>& project_order)
{
    if (!root.is_object()) {
        return cannot_load("the file does not hold a JSON object");
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_string() || version->get_ref<const std::string&>() != "1.0") {
        return {std::nullopt, SessionReadError{Kind::IncompatibleVersion, {}}};
    }

    SessionData data;
    data.version = session_format_version;
    if (const auto it = root.find("timestamp"); it != root.end()) {
        if (!it->is_string()) {
            return cannot_load(wrong_type("timestamp", "a string"));
        }
        data.timestamp = it->get<std::string>();
    }
    if (const auto it = root.find("step"); it != root.end()) {
        data.step = whole_int(*it);
        if (!data.step) {
            return cannot_load(wrong_type("step", "a whole number"));
        }
    }
    if (const auto it = root.find("rpp_files"); it != root.end()) {
        data.rpp_files = string_list(*it);
        if (!data.rpp_files) {
            return cannot_load(wrong_type("rpp_files", "an array of strings"));
        }
    }
    if (const auto it = root.find("plugin_folders"); it != root.end()) {
        data.plugin_folders = string_list(*it);
        if (!data.plugin_folders) {
            return cannot_load(wrong_type("plugin_folders", "an array of strings"));
        }
    }
    if (const auto it = root.find("analyzed_plugins"); it != root.end()) {
        data.analyzed_plugins = analysis_results(*it, project_order);
        if (!data.analyzed_plugins) {
            return cannot_load(wrong_type("analyzed_plugins", "an object of arrays of strings"));
        }
    }
    if (const auto it = root.find("match"); it != root.end()) {
        if (!it->is_string()) {
            return cannot_load(wrong_type("match", "a string"));
        }
        data.match = it->get<std::string>();
    }
    if (const auto it = root.find("reaper_resource_folder"); it != root.end()) {
        if (!it->is_string()) {
            return cannot_load(wrong_type("reaper_resource_folder", "a string"));
        }
        data.reaper_resource_folder = it->get<std::string>();
    }
    return {std::move(data), {}};
}

} // namespace

SessionParse parse_session_bytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return cannot_load("the file begins with a UTF-8 byte-order mark");
    }
    if (const auto bad = first_invalid_utf8(bytes)) {
        return cannot_load("the file is not valid UTF-8 (byte " + std::to_string(*bad) + ")");
    }
    ProjectOrder project_order;
    Json root;
    try {
        root = Json::parse(bytes, std::ref(project_order));
    } catch (const Json::exception& error) {
        return cannot_load(without_exception_tag(error.what()));
    }
    return session_from_json(root, project_order.order());
}

} // namespace vireloup
