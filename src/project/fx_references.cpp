#include "project/fx_references.hpp"

#include "project/byte_scan.hpp"
#include "project/fx_description.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>

// One walk from '<' to '<' as the name search does. A '<' that opens a line
// opens a block; the line after it is where the next search starts. Newlines
// are counted only up to the instances, many bytes at a time. The BYPASS
// line of an instance is looked for backwards from its line, never beyond
// the previous opening line, so every stretch of text is looked at a bounded
// number of times.
//
// Read piece by piece, a piece is taken up to its last line break: lines
// are never split. What the BYPASS search would find above the piece (the
// lines since the last opening line) is carried into the next piece, so
// that the search still stops at the piece's start.

namespace vireloup {

namespace {

constexpr std::size_t none = std::string_view::npos;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

enum class Kind { vst, clap, au, lv2, dx, js, video };

std::optional<Kind> instance_kind(std::string_view tag) noexcept
{
    static constexpr std::array<std::pair<std::string_view, Kind>, 7> kinds = {{
        {"VST", Kind::vst},
        {"CLAP", Kind::clap},
        {"AU", Kind::au},
        {"LV2", Kind::lv2},
        {"DX", Kind::dx},
        {"JS", Kind::js},
        {"VIDEO_EFFECT", Kind::video},
    }};
    for (const auto& [name, kind] : kinds) {
        if (tag == name) {
            return kind;
        }
    }
    return std::nullopt;
}

bool is_blank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

// The start of the line of `pos` when only blanks (and, on the first line, a
// byte-order mark) come before it there; npos otherwise. `bom` is the
// byte-order mark where the text starts the file, empty elsewhere.
std::size_t line_start_before(std::string_view text, std::size_t pos, std::string_view bom) noexcept
{
    std::size_t i = pos;
    while (i > 0 && is_blank(text[i - 1])) {
        --i;
    }
    if (i == 0 || text[i - 1] == '\n') {
        return i;
    }
    return i == bom.size() && text.starts_with(bom) ? 0 : none;
}

// The line [start, end) without its indentation.
std::string_view line_content(std::string_view text, std::size_t start, std::size_t end,
                              std::string_view bom) noexcept
{
    if (start == 0 && text.substr(0, end).starts_with(bom)) {
        start = bom.size();
    }
    while (start < end && is_blank(text[start])) {
        ++start;
    }
    return text.substr(start, end - start);
}

// The tokens of a line as Reaper writes them.
class LineTokens {
public:
    explicit LineTokens(std::string_view line) : line_(line) {}

    std::optional<std::string_view> next() noexcept
    {
        while (pos_ < line_.size() && is_blank(line_[pos_])) {
            ++pos_;
        }
        if (pos_ >= line_.size()) {
            return std::nullopt;
        }
        const char quote = line_[pos_];
        if (quote == '"' || quote == '\'' || quote == '`') {
            const std::size_t close = line_.find(quote, pos_ + 1);
            const std::size_t end = close == none ? line_.size() : close;
            const std::string_view token = line_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = close == none ? line_.size() : close + 1;
            return token;
        }
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !is_blank(line_[pos_])) {
            ++pos_;
        }
        return line_.substr(start, pos_ - start);
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

struct Bypass {
    bool bypassed = false;
    bool offline = false;
};

bool is_non_zero(std::optional<std::string_view> token) noexcept
{
    long long value = 0;
    return token && std::from_chars(token->data(), token->data() + token->size(), value).ec == std::errc{} &&
           value != 0;
}

// The BYPASS line closest above the line that starts at `start`, with no
// block opening or closing in between and not above `floor`; `above` when
// no line from `floor` on decides.
Bypass preceding_bypass(std::string_view text, std::size_t start, std::size_t floor, std::string_view bom,
                        Bypass above) noexcept
{
    static constexpr std::string_view keyword = "BYPASS";
    for (std::size_t end = start; end > floor;) {
        const std::size_t newline = end - 1;
        const std::size_t before = find_last_of(text.data(), floor, newline, '\n', '\n', '\n');
        const std::size_t line = before == none ? floor : before + 1;
        const std::string_view content = line_content(text, line, newline, bom);
        if (content.starts_with('<') || content.starts_with('>')) {
            return {};
        }
        if (content.starts_with(keyword) &&
            (content.size() == keyword.size() || is_blank(content[keyword.size()]))) {
            LineTokens values(content.substr(keyword.size()));
            const auto first = values.next();
            const auto second = values.next();
            return {is_non_zero(first), is_non_zero(second)};
        }
        end = line;
    }
    return above;
}

// Sets a member, reusing the room its string already has.
void set(std::optional<std::string>& member, std::optional<std::string_view> value)
{
    if (!value) {
        member.reset();
    } else if (member) {
        member->assign(*value);
    } else {
        member.emplace(*value);
    }
}

// The part of a path after its last '/' or '\'.
std::optional<std::string_view> last_component(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view name = separator == none ? path : path.substr(separator + 1);
    return name.empty() ? std::nullopt : std::optional<std::string_view>(name);
}

void read_vst_file(FxReference& reference, std::optional<std::string_view> file)
{
    set(reference.file, file);
    std::optional<std::string_view> shell_id;
    if (file) {
        const std::size_t mark = file->rfind('<');
        if (mark != none && mark + 1 < file->size() &&
            std::all_of(file->begin() + static_cast<std::ptrdiff_t>(mark) + 1, file->end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            shell_id = file->substr(mark + 1);
            file = file->substr(0, mark);
        }
    }
    set(reference.shell_id, shell_id);
    set(reference.file_name, file ? last_component(*file) : std::nullopt);
}

// "1919247729<5653...>" or "2117771985{5653...}" or "1415852336".
void read_vst_id(FxReference& reference, std::optional<std::string_view> id)
{
    std::optional<std::string_view> unique_id;
    std::optional<std::string_view> vst2_id;
    std::optional<std::string_view> vst3_guid;
    if (id) {
        const std::size_t open = id->find_first_of("<{");
        if (open > 0) {
            unique_id = id->substr(0, open);
        }
        if (open != none) {
            const char closing = (*id)[open] == '<' ? '>' : '}';
            const std::string_view inside = id->substr(open + 1, id->find(closing, open + 1) - open - 1);
            if (!inside.empty()) {
                ((*id)[open] == '<' ? vst2_id : vst3_guid) = inside;
            }
        }
    }
    set(reference.unique_id, unique_id);
    set(reference.vst2_id, vst2_id);
    set(reference.vst3_guid, vst3_guid);
}

// Fills every member of `reference`, which may hold the previous record.
void read_instance(FxReference& reference, Kind kind, std::string_view tag, std::string_view rest,
                   std::size_t line, Bypass bypass)
{
    reference.line = line;
    reference.tag.assign(tag);
    reference.bypassed = bypass.bypassed;
    reference.offline = bypass.offline;

    std::array<std::optional<std::string_view>, 6> tokens;
    LineTokens reader(rest);
    for (auto& token : tokens) {
        const auto next = reader.next();
        if (!next) {
            break;
        }
        if (!next->empty()) {
            token = next;
        }
    }

    const auto token = [&tokens](std::size_t i) { return tokens[i]; };
    const auto absent = std::optional<std::string_view>();
    set(reference.description, tokens[0]);
    set(reference.js_path, kind == Kind::js ? tokens[0] : absent);
    FxDescriptionParts parts;
    if (kind != Kind::js && tokens[0]) {
        parts = split_fx_description(*tokens[0], kind == Kind::au);
    }
    set(reference.label, parts.label);
    set(reference.name, parts.name);
    set(reference.vendor, parts.vendor);
    set(reference.channels, parts.channels);

    read_vst_file(reference, kind == Kind::vst ? token(1) : absent);
    read_vst_id(reference, kind == Kind::vst ? token(4) : absent);
    if (kind == Kind::au || kind == Kind::dx) {
        set(reference.file, token(1));
        set(reference.file_name, kind == Kind::au || !token(1) ? token(1) : last_component(*token(1)));
    }
    set(reference.clap_id, kind == Kind::clap ? token(1) : absent);
    set(reference.lv2_uri, kind == Kind::lv2 ? token(1) : absent);
    reference.au_codes.reset();
    if (kind == Kind::au) {
        for (std::size_t i = 3; i < tokens.size(); ++i) {
            if (tokens[i]) {
                reference.au_codes = reference.au_codes ? *reference.au_codes + ' ' : std::string();
                *reference.au_codes += *tokens[i];
            }
        }
    }
}

} // namespace

std::size_t FxReferencePieces::take(std::string_view text, bool at_end)
{
    if (!at_end) {
        const std::size_t last_break = text.rfind('\n');
        text = text.substr(0, last_break == none ? 0 : last_break + 1);
        if (text.empty()) {
            return 0;
        }
    }
    const std::string_view bom = first_piece_ ? byte_order_mark : std::string_view();
    const Bypass carried{carried_bypassed_, carried_offline_};
    std::size_t counted = 0; // the newlines before it are counted in `line_`
    std::size_t floor = 0;   // the start of the line after the last opening line
    const auto above = [&floor, carried] { return floor == 0 ? carried : Bypass{}; };
    for (std::size_t pos = text.find('<'); pos != none; pos = text.find('<', pos)) {
        const std::size_t start = line_start_before(text, pos, bom);
        if (start == none) {
            ++pos;
            continue;
        }
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == none ? text.size() : newline;
        const std::string_view opening = text.substr(pos + 1, end - pos - 1);
        std::size_t tag_end = 0;
        while (tag_end < opening.size() && !is_blank(opening[tag_end])) {
            ++tag_end;
        }
        const std::string_view tag = opening.substr(0, tag_end);
        if (const auto kind = instance_kind(tag)) {
            line_ += count_of(text.data(), counted, pos, '\n');
            counted = pos;
            read_instance(reference_, *kind, tag, opening.substr(tag_end), line_,
                          preceding_bypass(text, start, floor, bom, above()));
            visit_(reference_);
        }
        if (newline == none) {
            break;
        }
        floor = newline + 1;
        pos = floor;
    }
    if (!at_end) {
        line_ += count_of(text.data(), counted, text.size(), '\n');
        const Bypass next = preceding_bypass(text, text.size(), floor, bom, above());
        carried_bypassed_ = next.bypassed;
        carried_offline_ = next.offline;
        first_piece_ = false;
    }
    return text.size();
}

void for_each_fx_reference(std::string_view text, const std::function<void(FxReference&)>& visit)
{
    FxReferencePieces(visit).take(text, true);
}

std::vector<FxReference> find_fx_references(std::string_view text)
{
    std::vector<FxReference> found;
    for_each_fx_reference(text, [&found](FxReference& reference) { found.push_back(std::move(reference)); });
    return found;
}

} // namespace vireloup
