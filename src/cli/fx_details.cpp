#include "cli/fx_details.hpp"

#include "cli/commands.hpp"
#include "cli/standard_output.hpp"
#include "common/utf8_text.hpp"
#include "daw/daw_project.hpp"
#include "project/fx_references.hpp"
#include "project/read_fx_references.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <expected>
#include <future>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

// Written straight into text as the records are read, rather than through
// JSON values or a list of records: a large project holds tens of thousands
// of instances, and keeping them would cost more than reading the project.
// The layout is nlohmann's dump(2), as the other subcommands print.

namespace vireloup::cli {

namespace {

// A JSON string as nlohmann writes it (control characters escaped, the rest
// as itself). The parts of cleaned project text are well-formed UTF-8.
void append_string(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') [[likely]] {
            continue;
        }
        out.append(text, plain, i - plain);
        plain = i + 1;
        static constexpr std::string_view named[] = {"\\b", "\\t", "\\n", "", "\\f", "\\r"};
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= '\b' && c <= '\r' && c != '\v') {
            out += named[c - '\b'];
        } else {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out.append(text, plain);
    out += '"';
}

void append_member(std::string& out, std::string_view key, const std::optional<std::string>& value, bool last)
{
    out += "      \"";
    out += key;
    out += "\": ";
    if (value) {
        append_string(out, *value);
    } else {
        out += "null";
    }
    out += last ? "\n" : ",\n";
}

std::string_view standard_name(PluginStandard standard)
{
    switch (standard) {
    case PluginStandard::Vst2:
        return "\"vst2\"";
    case PluginStandard::Vst3:
        return "\"vst3\"";
    case PluginStandard::Clap:
        return "\"clap\"";
    case PluginStandard::AudioUnit:
        return "\"au\"";
    case PluginStandard::Unstated:
        break;
    }
    return "null";
}

// A Reaper line's record as it always was; another DAW's has no line (null),
// the project format as its tag, and the plug-in standard after it.
void append_reference(std::string& out, const FxReference& reference)
{
    const bool reaper = reference.format == ProjectFormat::Reaper;
    out += "    {\n      \"line\": ";
    out += reaper ? std::to_string(reference.line) : std::string("null");
    out += ",\n      \"tag\": ";
    append_string(out, reaper ? std::string_view(reference.tag) : project_format_tag(reference.format));
    if (!reaper) {
        out += ",\n      \"standard\": ";
        out += standard_name(reference.standard);
    }
    out += ",\n";
    const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 15> members = {{
        {"description", &reference.description},
        {"label", &reference.label},
        {"name", &reference.name},
        {"vendor", &reference.vendor},
        {"channels", &reference.channels},
        {"file", &reference.file},
        {"file_name", &reference.file_name},
        {"shell_id", &reference.shell_id},
        {"unique_id", &reference.unique_id},
        {"vst2_id", &reference.vst2_id},
        {"vst3_guid", &reference.vst3_guid},
        {"clap_id", &reference.clap_id},
        {"lv2_uri", &reference.lv2_uri},
        {"au_codes", &reference.au_codes},
        {"js_path", &reference.js_path},
    }};
    for (const auto& [key, value] : members) {
        append_member(out, key, *value, false);
    }
    out += reference.bypassed ? "      \"bypassed\": true,\n" : "      \"bypassed\": false,\n";
    out += reference.offline ? "      \"offline\": true\n    }" : "      \"offline\": false\n    }";
}

// Text written in pieces, so that a large project's output is never held
// whole.
class Output {
public:
    Output() { text_.reserve(std::size_t{1} << 19); }
    std::string& text() { return text_; }
    void flush_if_full()
    {
        if (text_.size() >= (std::size_t{1} << 18)) {
            flush();
        }
    }
    void flush()
    {
        std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    std::string text_;
};

// The records of one project as the members of its array, each written as
// soon as it is read: none for no record, else each record on lines of its
// own after a line break, separated by commas. Held in blocks of about
// 256 KB, which never move once written.
using WrittenRecords = std::vector<std::string>;

std::expected<WrittenRecords, std::string> records_of(const std::string& path)
{
    constexpr std::size_t block = std::size_t{1} << 18;
    WrittenRecords records;
    const auto read = for_each_fx_reference_in_file(path, [&records](const FxReference& reference) {
        const bool first = records.empty();
        if (first || records.back().size() >= block) {
            records.emplace_back().reserve(block + block / 2);
        }
        records.back() += first ? "\n" : ",\n";
        append_reference(records.back(), reference);
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    return records;
}

// `"path": [...]` at the object's first level.
void write_project(Output& output, const std::string& path, const WrittenRecords& records)
{
    // A path need not be UTF-8: escaped as in `analyze`, so that it stays
    // apart from any other.
    output.text() += "  ";
    output.text() += nlohmann::ordered_json(escaped_path(path))
                         .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    output.text() += ": [";
    output.flush_if_full();
    if (records.empty()) {
        output.text() += "]";
        return;
    }
    output.flush();
    for (const std::string& written : records) {
        std::cout.write(written.data(), static_cast<std::streamsize>(written.size()));
    }
    output.text() += "\n  ]";
}

// Reads the projects one ahead of the one being written, on a helper
// thread: two at a time, as `analyze` reads them, each file in pieces of
// bounded size, with the written records of at most two held (a project
// that cannot be read to its end shows none).
class ProjectRecords {
public:
    explicit ProjectRecords(const std::vector<std::string>& paths) : paths_(paths) { start(0); }

    // The records of paths[i], asked for in order.
    std::expected<WrittenRecords, std::string> take(std::size_t i)
    {
        auto text = next_.get();
        start(i + 1);
        return text;
    }

private:
    void start(std::size_t i)
    {
        if (i >= paths_.size()) {
            return;
        }
        const auto read = [this, i]() -> std::expected<WrittenRecords, std::string> {
            try {
                return records_of(paths_[i]);
            } catch (const std::bad_alloc&) {
                return std::unexpected(std::error_code(ENOMEM, std::generic_category()).message());
            }
        };
        try {
            next_ = std::async(std::launch::async, read);
        } catch (const std::system_error&) {
            next_ = std::async(std::launch::deferred, read); // read when taken, on this thread
        }
    }

    const std::vector<std::string>& paths_;
    std::future<std::expected<WrittenRecords, std::string>> next_;
};

} // namespace

int print_fx_details(const std::vector<std::string>& projects)
{
    ProjectRecords records(projects);
    // A path given twice is printed once, where it was first read.
    std::unordered_set<std::string_view> printed;
    Output output;
    bool all_read = true;
    errno = 0;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const auto references = records.take(i);
        if (!references) {
            all_read = false;
            std::cerr << "Error reading " << projects[i] << ": " << references.error() << '\n';
            continue;
        }
        if (!printed.insert(projects[i]).second) {
            continue;
        }
        output.text() += printed.size() == 1 ? "{\n" : ",\n";
        write_project(output, projects[i], *references);
    }
    output.text() += printed.empty() ? "{}\n" : "\n}\n";
    output.flush();
    return finish_standard_output() && all_read ? exit_ok : exit_failure;
}

} // namespace vireloup::cli
