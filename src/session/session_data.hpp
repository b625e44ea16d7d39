#pragma once

#include "common/local_time.hpp"
#include "common/plugin_names.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

inline constexpr const char* session_format_version = "1.0";

// The contents of one session file. Read from a file, every member but
// version tells whether the file held it.
struct SessionData {
    std::string version = session_format_version;
    std::optional<std::string> timestamp;
    std::optional<int> step;
    std::optional<std::vector<std::string>> rpp_files;
    std::optional<std::vector<std::string>> plugin_folders;
    std::optional<AnalyzedPlugins> analyzed_plugins;
    // "files" when the plug-ins are identified by their files; absent for the
    // names mode, the default.
    std::optional<std::string> match;
    // With "files": the Reaper resource folder whose plug-in cache the run
    // read; absent when none was known, and always in the names mode.
    std::optional<std::string> reaper_resource_folder;
    friend bool operator==(const SessionData&, const SessionData&) = default;
};

// The session as the window holds it; the writer adds version and timestamp.
SessionData make_session_data(int step, const std::vector<std::string>& rpp_files,
                              const std::vector<std::string>& plugin_folders,
                              const AnalyzedPlugins& analyzed_plugins, const LocalDateTime& saved_at,
                              bool match_by_files = false, const std::string& resource_folder = {});

// The file's text with '\n' line breaks and no break after the final brace.
std::string session_file_text(const SessionData& data);

struct SessionReadError {
    enum class Kind { CannotLoad, IncompatibleVersion };
    Kind kind = Kind::CannotLoad;
    std::string description; // for CannotLoad
};

// What testing a file's bytes gave: the session, or else the error.
struct SessionParse {
    std::optional<SessionData> session;
    SessionReadError error;
};

// The reader's tests on a file's bytes: UTF-8 without a byte-order mark, one
// JSON object, "version" exactly the string "1.0", every other known member of
// its type when present (unknown members are ignored; of duplicate keys the
// last one counts). read_session_file and parse_session_text give the same
// result as a std::expected.
SessionParse parse_session_bytes(std::string_view bytes);

} // namespace vireloup
