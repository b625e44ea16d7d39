#include "daw/cubase_project.hpp"

#include "daw/binary_text.hpp"

#include <algorithm>
#include <iterator>
#include <optional>

namespace vireloup {

namespace {

// A Cubase or Nuendo project: a RIFF-like file ("RIFF" and a 4-byte size, or
// "RIF2" and an 8-byte one, then "NUND"), big-endian, of serialized objects
// whose attributes are a name (4-byte length, the text and a NUL), a 2-byte
// type and a value: type 8 a text (4-byte length, the text, a NUL, at times
// a byte-order mark after it), type 2 a list of attributes (2 bytes, a 4-byte
// count, the attributes).
//
// A plug-in in a slot (insert, instrument) is an attribute "Plugin isA"
// naming its kind, followed by the list "Plugin": "Plugin UID" (a list
// holding the text "GUID", its class ID in 32 hex digits) and the text
// "Plugin Name". The channel EQ comes as such a record too ("VstCtrlEQ");
// the panner (after its "Default DownmixPan UID") and the input filter
// (first in the list "InputFilter") come as a "Plugin UID" and "Plugin
// Name" of their own. Any other "Plugin UID" is taken for a plug-in too: a
// built-in device of a kind not known here is then listed as missing, where
// leaving out a plug-in would let it count as unused. A VST2
// plug-in has the class ID "VST", its four-character ID and the first nine
// letters of its lower-cased name, the one Reaper writes in a VST2 line's
// "<...>"; it is no VST3 class ID.
//
// Projects of Cubase SX and older carry no version record at their start
// and keep their plug-ins in records of another form, which are not read.
constexpr std::string_view version_record = "PAppVersion";
constexpr std::size_t version_record_within = 512;
constexpr std::uint16_t type_text = 8;
constexpr std::uint16_t type_list = 2;
constexpr std::string_view built_in_kinds[] = {"VstCtrlEQ"};

// A cursor over the attributes that follow one another.
class Attributes {
public:
    Attributes(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

    // The attribute's name and type are the ones given.
    bool expect(std::string_view name, std::uint16_t type)
    {
        if (left() < 4 + name.size() + 1 + 2 || big_endian(bytes_, at_, 4) != name.size() + 1 ||
            bytes_.substr(at_ + 4, name.size()) != name || bytes_[at_ + 4 + name.size()] != '\0' ||
            big_endian(bytes_, at_ + 5 + name.size(), 2) != type) {
            return false;
        }
        at_ += 4 + name.size() + 1 + 2;
        return true;
    }

    // A list's header, before its attributes.
    bool list_header()
    {
        if (left() < 6) {
            return false;
        }
        at_ += 6;
        return true;
    }

    // A text's value, up to its NUL.
    std::optional<std::string_view> text()
    {
        if (left() < 4 || big_endian(bytes_, at_, 4) > left() - 4) {
            return std::nullopt;
        }
        const auto size = static_cast<std::size_t>(big_endian(bytes_, at_, 4));
        const std::string_view value = bytes_.substr(at_ + 4, size);
        at_ += 4 + size;
        return value.substr(0, value.find('\0'));
    }

    [[nodiscard]] std::size_t at() const noexcept { return at_; }

private:
    [[nodiscard]] std::size_t left() const noexcept { return bytes_.size() - at_; }

    std::string_view bytes_;
    std::size_t at_;
};

// The VST2 ID of a class ID made the VST2 way, or nothing.
std::optional<std::uint32_t> vst2_id_of(std::string_view class_id_bytes)
{
    if (!class_id_bytes.starts_with("VST")) {
        return std::nullopt;
    }
    // The name's bytes, lower-cased byte by byte: no ASCII capital, no
    // control character; NUL after a short name.
    for (const char c : class_id_bytes.substr(7)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != 0 && (byte < 0x20 || byte == 0x7f || (c >= 'A' && c <= 'Z'))) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(big_endian(class_id_bytes, 3, 4));
}

struct Record {
    std::string_view kind;
    std::string_view class_id;
    std::optional<std::string_view> name;
    std::size_t end = 0;
};

// The class ID and name that follow a "Plugin UID" list at the cursor.
bool read_plugin_uid(Attributes& attributes, Record& record)
{
    if (!attributes.expect("Plugin UID", type_list) || !attributes.list_header() ||
        !attributes.expect("GUID", type_text)) {
        return false;
    }
    const auto class_id = attributes.text();
    if (!class_id) {
        return false;
    }
    record.class_id = *class_id;
    if (attributes.expect("Plugin Name", type_text)) {
        record.name = attributes.text();
    }
    record.end = attributes.at();
    return true;
}

// The record whose "Plugin isA" attribute starts at `at`; nothing when it is
// not of the form above. `uid_at` is where its "Plugin UID" starts.
std::optional<Record> read_record(std::string_view bytes, std::size_t at, std::size_t& uid_at)
{
    Attributes attributes(bytes, at);
    Record record;
    if (!attributes.expect("Plugin isA", type_text)) {
        return std::nullopt;
    }
    const auto kind = attributes.text();
    if (!kind || !attributes.expect("Plugin", type_list) || !attributes.list_header()) {
        return std::nullopt;
    }
    record.kind = *kind;
    uid_at = attributes.at();
    if (!read_plugin_uid(attributes, record)) {
        return std::nullopt;
    }
    return record;
}

// Whether the "Plugin UID" at `at` is the panner's or the input filter's.
bool is_built_in_uid(std::string_view bytes, std::size_t at)
{
    constexpr std::size_t panner_within = 128;
    const std::string_view before = bytes.substr(0, at);
    const std::string_view near = before.substr(before.size() - std::min(before.size(), panner_within));
    if (near.find("Default DownmixPan UID") != std::string_view::npos) {
        return true;
    }
    // The input filter's "Plugin UID" opens the list "InputFilter" (its name,
    // then the list's type, 2 bytes and count).
    constexpr std::string_view filter("\0\0\0\x0cInputFilter\0\0\x02", 18);
    return before.size() >= filter.size() + 6 &&
           before.substr(before.size() - 6 - filter.size(), filter.size()) == filter;
}

std::string upper_hex(std::string_view digits)
{
    std::string text(digits);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::expected<FxReference, std::string> reference_of(const Record& record, std::size_t at)
{
    const std::optional<std::string> class_id = hex_bytes(record.class_id);
    if (!class_id) {
        return std::unexpected("Cubase project: the plug-in record at byte " + std::to_string(at) +
                               " has no class ID of 32 hex digits");
    }
    FxReference reference;
    reference.format = ProjectFormat::Cubase;
    reference.tag = "VST";
    if (const auto vst2_id = vst2_id_of(*class_id)) {
        reference.standard = PluginStandard::Vst2;
        reference.unique_id = std::to_string(*vst2_id);
        reference.vst2_id = upper_hex(record.class_id);
    } else {
        reference.standard = PluginStandard::Vst3;
        reference.vst3_guid = upper_hex(record.class_id);
    }
    if (record.name && !record.name->empty()) {
        reference.name = narrow_text(*record.name);
    }
    return reference;
}

} // namespace

std::expected<std::vector<FxReference>, std::string>
read_cubase_project_references(std::string_view file_bytes)
{
    const bool riff =
        file_bytes.starts_with("RIFF") && file_bytes.size() >= 12 && file_bytes.substr(8, 4) == "NUND";
    const bool riff2 =
        file_bytes.starts_with("RIF2") && file_bytes.size() >= 16 && file_bytes.substr(12, 4) == "NUND";
    if (!riff && !riff2) {
        return std::unexpected(std::string("Not a Cubase or Nuendo project: no RIFF header of kind NUND"));
    }
    if (file_bytes.substr(0, version_record_within).find(version_record) == std::string_view::npos) {
        return std::unexpected(std::string(
            "A project of Cubase SX or older (no version record): its plug-in records are not read"));
    }
    // Each "Plugin isA" record, and each "Plugin UID" outside one, in the
    // file's order.
    std::vector<FxReference> references;
    constexpr std::string_view kind_marker("\0\0\0\x0bPlugin isA\0", 15);
    constexpr std::string_view uid_marker("\0\0\0\x0bPlugin UID\0", 15);
    std::size_t next_kind = file_bytes.find(kind_marker);
    std::size_t next_uid = file_bytes.find(uid_marker);
    while (next_kind != std::string_view::npos || next_uid != std::string_view::npos) {
        const std::size_t at = std::min(next_kind, next_uid);
        Record record;
        if (at == next_kind) {
            std::size_t uid_at = 0;
            const std::optional<Record> read = read_record(file_bytes, at, uid_at);
            if (!read) {
                return std::unexpected("Cubase project: the plug-in record at byte " + std::to_string(at) +
                                       " is of a form not read");
            }
            record = *read;
            next_kind = file_bytes.find(kind_marker, at + 1);
            if (next_uid == uid_at) {
                next_uid = file_bytes.find(uid_marker, uid_at + 1);
            }
            if (std::ranges::find(built_in_kinds, record.kind) != std::end(built_in_kinds)) {
                continue;
            }
        } else {
            next_uid = file_bytes.find(uid_marker, at + 1);
            if (is_built_in_uid(file_bytes, at)) {
                continue;
            }
            Attributes attributes(file_bytes, at);
            if (!read_plugin_uid(attributes, record)) {
                return std::unexpected("Cubase project: the plug-in record at byte " + std::to_string(at) +
                                       " is of a form not read");
            }
        }
        auto reference = reference_of(record, at);
        if (!reference) {
            return std::unexpected(reference.error());
        }
        references.push_back(std::move(*reference));
    }
    return references;
}

} // namespace vireloup
