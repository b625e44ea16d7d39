#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vireloup {

// Which kind of project a reference was read from.
enum class ProjectFormat : unsigned char {
    Reaper,      // .rpp, .RTrackTemplate, .RfxChain: the tag and members below as Reaper writes them
    AbletonLive, // .als
    DawProject,  // .dawproject
    StudioOne,   // .song
    FlStudio,    // .flp
    Cubase,      // .cpr (Cubase), .npr (Nuendo): one format
};

// The plug-in standard a reference names, where the project says it.
// Reaper's lines say it through the tag ("VST" with a vst3_guid is VST3,
// without one VST2) and leave this Unstated; other DAWs' readers set it
// whenever their format tells (a record kind, an ID form), and leave it
// Unstated only where the format gives a name alone (FL Studio 8 and 9).
enum class PluginStandard : unsigned char { Unstated, Vst2, Vst3, Clap, AudioUnit };

// One FX instance of a project, track template or FX chain, as its opening
// line writes it (see fx_references.hpp for how the line is read). Every
// optional member is absent when the line does not carry it.
//
// Other DAWs' projects (src/daw/) give the same kind of reference, one per
// plug-in instance, so that the matching rules apply to them unchanged:
//   - `format` names the project format, `standard` the plug-in standard;
//   - `line` is 0: these formats have no lines (printed as null);
//   - `tag` is the tag Reaper writes for the same plug-in: "VST" for VST2
//     and VST3 alike, "CLAP", "AU". A matcher that tells VST2 from VST3 reads
//     `standard` (Vst2 or Vst3; Unstated: either) and never the tag alone,
//     so that a VST2 reference does not make a same-name VST3 file used;
//   - `name` and `vendor` as the project stores them (no description, label
//     or channels: those are Reaper's own text);
//   - `file` the plug-in's path as stored (VST2 in Ableton Live and FL
//     Studio), `file_name` its last component; for an Audio Unit, `file`
//     and `file_name` are "Vendor: Name" as Reaper writes it;
//   - `unique_id` the VST2 ID as an unsigned decimal number (as Reaper's
//     lines and cache write it), `vst3_guid` the class ID as 32 upper-case
//     hex digits in the order the VST3 SDK prints a FUID (Windows GUID
//     byte order already undone), `clap_id` the CLAP ID, `au_codes` the
//     component type, subtype and manufacturer as unsigned decimal numbers
//     joined by one space (as Reaper writes them);
//   - a Cubase VST2 record ("VST" + four-character ID + lower-cased name)
//     gives `standard` Vst2 and `unique_id`, never a vst3_guid.
struct FxReference {
    std::size_t line = 0; // 1-based, in the decoded text; 0: the format has no lines
    std::string tag;      // VST, CLAP, AU, LV2, DX, JS, VIDEO_EFFECT
    ProjectFormat format = ProjectFormat::Reaper;
    PluginStandard standard = PluginStandard::Unstated;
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
