#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vireloup {

// One FX instance of a project, track template or FX chain, as its opening
// line writes it (see fx_references.hpp for how the line is read). Every
// optional member is absent when the line does not carry it.
struct FxReference {
    std::size_t line = 0; // 1-based, in the decoded text
    std::string tag;      // VST, CLAP, AU, LV2, DX, JS, VIDEO_EFFECT
    std::optional<std::string> description;
    std::optional<std::string> label;
    std::optional<std::string> name;
    std::optional<std::string> vendor;
    std::optional<std::string> channels;
    std::optional<std::string> file;      // the second token as written (VST, AU, DX)
    std::optional<std::string> file_name; // its last path component, without a shell suffix
    std::optional<std::string> shell_id;  // "<ID" after a VST file name, the ID alone
    std::optional<std::string> unique_id; // VST: the decimal ID before '<' or '{'
    std::optional<std::string> vst2_id;   // VST2: the hex inside <...>
    std::optional<std::string> vst3_guid; // VST3: the 32 hex digits inside {...}
    std::optional<std::string> clap_id;
    std::optional<std::string> lv2_uri;
    std::optional<std::string> au_codes; // the three codes, separated by one space
    std::optional<std::string> js_path;
    bool bypassed = false;
    bool offline = false;
    friend bool operator==(const FxReference&, const FxReference&) = default;
};

} // namespace vireloup
