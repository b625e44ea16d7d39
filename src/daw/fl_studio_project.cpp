#include "daw/fl_studio_project.hpp"

#include "daw/binary_text.hpp"
#include "daw/plugin_ids.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace vireloup {

namespace {

// An FL Studio project: the chunk "FLhd" (format, channel count, timebase),
// then "FLdt", a stream of events. An event is one byte of ID and a value
// whose size the ID tells: 1, 2 or 4 bytes below 64, 128 and 192, else a
// length (7 bits a byte, low first) and that many bytes.
//
// A plug-in, generator or effect, is a run of events: its internal name
// (201; FL Studio's "Fruity Wrapper" for every third-party plug-in, the
// plug-in's own name for FL Studio's), the name shown (203; 192 before FL
// Studio 9), and its state (213). The wrapper's state is a version (4
// bytes) and records, each an ID (4 bytes), a length (8 bytes) and data:
// 51 the VST2 ID, 52 the VST3 class ID (a Windows GUID in memory; other
// bytes in some VST2 plug-ins' states), 54 the
// plug-in's name, 55 its file's path, 56 its vendor. FL Studio 9 writes
// ID and name only, FL Studio 8 no records at all: its plug-ins are known
// by the name shown alone, which FL Studio makes the plug-in's own
// (numbered "#2" on for more than one) until the user renames it. A
// Patcher (201 "Patcher") keeps the plug-ins it hosts as an FL Studio file
// (FLhd, FLdt) inside its state, after a header of its own.
constexpr std::uint8_t event_version = 199;
constexpr std::uint8_t event_new_channel = 64;
constexpr std::uint8_t event_mixer_slot = 98;
constexpr std::uint8_t event_old_name = 192;
constexpr std::uint8_t event_internal_name = 201;
constexpr std::uint8_t event_name = 203;
constexpr std::uint8_t event_state = 213;

constexpr std::uint32_t record_vst2_id = 51;
constexpr std::uint32_t record_class_id = 52;
constexpr std::uint32_t record_name = 54;
constexpr std::uint32_t record_path = 55;
constexpr std::uint32_t record_vendor = 56;
constexpr std::uint32_t newest_record_id = 4096; // records of a wrapper state are numbered below this

constexpr int oldest_major_version = 8;

struct Event {
    std::uint8_t id = 0;
    std::string_view value;
};

// The events of the data chunk, one at a time.
class Events {
public:
    explicit Events(std::string_view data) : data_(data) {}

    // The next event, nothing at the end, or an error when one is cut short.
    std::expected<std::optional<Event>, std::string> next()
    {
        if (at_ == data_.size()) {
            return std::nullopt;
        }
        const std::size_t start = at_;
        const auto id = static_cast<std::uint8_t>(data_[at_++]);
        std::uint64_t size = id < 64 ? 1 : id < 128 ? 2 : id < 192 ? 4 : 0;
        if (id >= 192) {
            // At most 5 length bytes: no event is 4 GiB long.
            unsigned shift = 0;
            for (;;) {
                if (at_ == data_.size() || shift > 28) {
                    return std::unexpected(cut_short(start));
                }
                const auto byte = static_cast<unsigned char>(data_[at_++]);
                size |= std::uint64_t{byte & 0x7fU} << shift;
                shift += 7;
                if ((byte & 0x80U) == 0) {
                    break;
                }
            }
        }
        if (size > data_.size() - at_) {
            return std::unexpected(cut_short(start));
        }
        const Event event{id, data_.substr(at_, static_cast<std::size_t>(size))};
        at_ += static_cast<std::size_t>(size);
        return event;
    }

private:
    static std::string cut_short(std::size_t at)
    {
        return "Damaged FL Studio project: the event at byte " + std::to_string(at) +
               " of the data runs past its end";
    }

    std::string_view data_;
    std::size_t at_ = 0;
};

struct Version {
    int major = 0;
    int minor = 0;
};

std::optional<Version> parse_version(std::string_view text)
{
    Version version;
    const char* end = text.data() + text.size();
    auto [after_major, error] = std::from_chars(text.data(), end, version.major);
    if (error != std::errc() || after_major == text.data()) {
        return std::nullopt;
    }
    if (after_major != end && *after_major == '.') {
        std::from_chars(after_major + 1, end, version.minor);
    }
    return version;
}

// What a wrapper's state says of its plug-in; nothing when it is no record
// list (FL Studio 8) or a record runs past the state's end.
struct WrappedPlugin {
    std::optional<std::uint32_t> vst2_id;
    std::optional<std::string> class_id;
    std::string name;
    std::string path;
    std::string vendor;
};

std::optional<WrappedPlugin> read_wrapper_state(std::string_view state)
{
    if (state.size() < 4) {
        return std::nullopt;
    }
    const std::uint64_t version = little_endian(state, 0, 4);
    if (version < 5 || version > newest_record_id) {
        return std::nullopt;
    }
    WrappedPlugin plugin;
    std::size_t at = 4;
    while (at < state.size()) {
        if (state.size() - at < 12) {
            return std::nullopt;
        }
        const std::uint64_t id = little_endian(state, at, 4);
        const std::uint64_t size = little_endian(state, at + 4, 8);
        at += 12;
        if (id >= newest_record_id || size > state.size() - at) {
            return std::nullopt;
        }
        const std::string_view data = state.substr(at, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
        if (id == record_vst2_id && data.size() == 4) {
            plugin.vst2_id = static_cast<std::uint32_t>(little_endian(data, 0, 4));
        } else if (id == record_class_id && data.size() == 16 && data.find_first_not_of('\0') != data.npos) {
            plugin.class_id = class_id_text(data, true);
        } else if (id == record_name) {
            plugin.name = narrow_text(data);
        } else if (id == record_path) {
            plugin.path = narrow_text(data);
        } else if (id == record_vendor) {
            plugin.vendor = narrow_text(data);
        }
    }
    return plugin;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view end)
{
    if (text.size() < end.size()) {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != end[i]) {
            return false;
        }
    }
    return true;
}

FxReference reference_of(const WrappedPlugin& plugin)
{
    FxReference reference;
    reference.format = ProjectFormat::FlStudio;
    reference.tag = "VST";
    // The file's extension says the standard; without a path, a VST2 ID
    // does (a VST2 plug-in's state may hold a record 52 of other bytes).
    const bool vst3_file = ends_with_ignoring_case(plugin.path, ".vst3");
    const bool clap_file = ends_with_ignoring_case(plugin.path, ".clap");
    if (vst3_file || (plugin.path.empty() && plugin.class_id && !plugin.vst2_id)) {
        reference.standard = PluginStandard::Vst3;
        reference.vst3_guid = plugin.class_id;
    } else if (clap_file) {
        reference.standard = PluginStandard::Clap;
        reference.tag = "CLAP";
    } else if (plugin.vst2_id || !plugin.path.empty()) {
        reference.standard = PluginStandard::Vst2;
        if (plugin.vst2_id) {
            reference.unique_id = std::to_string(*plugin.vst2_id);
        }
    }
    if (!plugin.name.empty()) {
        reference.name = plugin.name;
    }
    if (!plugin.vendor.empty()) {
        reference.vendor = plugin.vendor;
    }
    if (!plugin.path.empty()) {
        reference.file = plugin.path;
        reference.file_name = std::string(last_path_component(plugin.path));
    }
    return reference;
}

// The plug-in's own name in a name FL Studio numbered: "Sytrus #2" -> "Sytrus".
std::string without_number(std::string name)
{
    const auto hash = name.rfind(" #");
    if (hash != std::string::npos && hash + 2 < name.size() &&
        name.find_first_not_of("0123456789", hash + 2) == std::string::npos) {
        name.resize(hash);
    }
    return name;
}

// The data chunk of an FL Studio file (a project, or the plug-in list a
// Patcher keeps); `project`: only a project's header is taken.
std::expected<std::string_view, std::string> data_chunk(std::string_view file_bytes, bool project)
{
    if (file_bytes.size() < 8 || !file_bytes.starts_with("FLhd")) {
        return std::unexpected(std::string("Not an FL Studio project: no FLhd header"));
    }
    const std::uint64_t header_size = little_endian(file_bytes, 4, 4);
    if (header_size < 6 || header_size > file_bytes.size() - 8) {
        return std::unexpected(std::string("Damaged FL Studio project: its header is cut short"));
    }
    const std::uint64_t format = little_endian(file_bytes, 8, 2);
    if (project && format != 0) {
        return std::unexpected("An FL Studio file of another kind (format " + std::to_string(format) +
                               "), not a project");
    }
    const std::string_view rest = file_bytes.substr(8 + static_cast<std::size_t>(header_size));
    if (rest.size() < 8 || !rest.starts_with("FLdt")) {
        return std::unexpected(std::string("Damaged FL Studio project: no FLdt chunk after the header"));
    }
    const std::uint64_t data_size = little_endian(rest, 4, 4);
    if (data_size > rest.size() - 8) {
        return std::unexpected(std::string("Damaged FL Studio project: its data chunk is cut short"));
    }
    return rest.substr(8, static_cast<std::size_t>(data_size));
}

// Patchers in Patchers are read this deep.
constexpr int deepest_patcher = 4;

// Reads the events and gathers the wrapped plug-ins. A Patcher keeps the
// plug-ins it hosts as an FL Studio file of their own in its state: read
// the same way, with the project's version.
class ProjectReader {
public:
    ProjectReader() = default;
    ProjectReader(int depth, std::optional<Version> version, bool wide_text)
        : depth_(depth), version_(version), wide_text_(wide_text)
    {
    }

    std::expected<std::vector<FxReference>, std::string> read(std::string_view data)
    {
        Events events(data);
        for (;;) {
            auto event = events.next();
            if (!event) {
                return std::unexpected(event.error());
            }
            if (!*event) {
                break;
            }
            if (auto refused = take(**event)) {
                return std::unexpected(*refused);
            }
        }
        finish_unnamed();
        return std::move(references_);
    }

private:
    // Takes one event in; an error when the project cannot be read soundly.
    std::optional<std::string> take(const Event& event)
    {
        switch (event.id) {
        case event_version:
            return take_version(event.value);
        case event_new_channel:
        case event_mixer_slot:
            finish_unnamed();
            wrapper_ = false;
            shown_name_.clear();
            return std::nullopt;
        case event_internal_name:
            if (!version_) {
                return "FL Studio project without a version: not read";
            }
            finish_unnamed();
            {
                const std::string internal_name = text(event.value);
                wrapper_ = internal_name == "Fruity Wrapper";
                patcher_ = internal_name == "Patcher";
            }
            shown_name_.clear();
            return std::nullopt;
        case event_name:
        case event_old_name:
            shown_name_ = text(event.value);
            if (unnamed_) {
                finish_unnamed();
            }
            return std::nullopt;
        case event_state:
            if (wrapper_) {
                take_wrapper_state(event.value);
            } else if (patcher_) {
                return take_patcher_state(event.value);
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::optional<std::string> take_version(std::string_view value)
    {
        const std::string shown = narrow_text(value);
        version_ = parse_version(shown);
        if (!version_) {
            return "FL Studio project of an unknown version (\"" + shown + "\"): not read";
        }
        if (version_->major < oldest_major_version) {
            return "FL Studio " + shown + " project: versions before 8 are not read";
        }
        // FL Studio 11.5 on writes its texts in UTF-16.
        wide_text_ = version_->major > 11 || (version_->major == 11 && version_->minor >= 5);
        return std::nullopt;
    }

    void take_wrapper_state(std::string_view state)
    {
        wrapper_ = false; // one state per plug-in
        if (const std::optional<WrappedPlugin> plugin = read_wrapper_state(state)) {
            references_.push_back(reference_of(*plugin));
            if (!references_.back().name && !shown_name_.empty()) {
                references_.back().name = without_number(shown_name_);
            }
            return;
        }
        // No records: the name shown, here or in a later event, is all there is.
        unnamed_ = true;
        if (!shown_name_.empty()) {
            finish_unnamed();
        }
    }

    std::optional<std::string> take_patcher_state(std::string_view state)
    {
        patcher_ = false;
        const std::string refused = "FL Studio project with a Patcher whose plug-ins are not read: ";
        const auto inner = state.find("FLhd");
        if (inner == std::string_view::npos) {
            return refused + "its state holds no list of them";
        }
        if (depth_ == deepest_patcher) {
            return refused + "Patchers nested deeper than " + std::to_string(deepest_patcher);
        }
        const auto data = data_chunk(state.substr(inner), false);
        if (!data) {
            return refused + data.error();
        }
        auto hosted = ProjectReader(depth_ + 1, version_, wide_text_).read(*data);
        if (!hosted) {
            return hosted.error();
        }
        std::ranges::move(*hosted, std::back_inserter(references_));
        return std::nullopt;
    }

    // A plug-in known by its shown name only gets it once it is known.
    void finish_unnamed()
    {
        if (!unnamed_) {
            return;
        }
        unnamed_ = false;
        if (shown_name_.empty()) {
            return; // nothing names it
        }
        FxReference reference;
        reference.format = ProjectFormat::FlStudio;
        reference.tag = "VST";
        reference.name = without_number(shown_name_);
        references_.push_back(std::move(reference));
    }

    [[nodiscard]] std::string text(std::string_view value) const
    {
        return wide_text_ ? utf16le_to_utf8(value) : narrow_text(value);
    }

    int depth_ = 0; // Patchers around these events
    std::optional<Version> version_;
    bool wide_text_ = false;
    bool wrapper_ = false;   // the current plug-in is a wrapped one whose state has not come yet
    bool patcher_ = false;   // the current plug-in is a Patcher whose state has not come yet
    bool unnamed_ = false;   // a wrapped plug-in without records waits for its shown name
    std::string shown_name_; // of the current channel or slot
    std::vector<FxReference> references_;
};

} // namespace

std::expected<std::vector<FxReference>, std::string>
read_fl_studio_project_references(std::string_view file_bytes)
{
    const auto data = data_chunk(file_bytes, true);
    if (!data) {
        return std::unexpected(data.error());
    }
    return ProjectReader().read(*data);
}

} // namespace vireloup
