#include "cli/fx_details.hpp"

#include "cli/commands.hpp"
#include "cli/standard_output.hpp"
#include "common/utf8_text.hpp"
#include "daw/daw_project.hpp"
#include "project/fx_references.hpp"
#include "project/project_text.hpp"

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

// `"path": [...]` at the object's first level, each record written as soon
// as it is read.
// What one project read gives: cleaned Reaper text, or another DAW's references.
struct ProjectContent {
    std::string text;
    std::optional<std::vector<FxReference>> references;
};

void write_project(Output& output, const std::string& path, const ProjectContent& content)
{
    // A path need not be UTF-8: escaped as in `analyze`, so that it stays
    // apart from any other.
    output.text() += "  ";
    output.text() += nlohmann::ordered_json(escaped_path(path))
                         .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    output.text() += ": [";
    bool first = true;
    const auto write = [&output, &first](const FxReference& reference) {
        output.text() += first ? "\n" : ",\n";
        first = false;
        append_reference(output.text(), reference);
        output.flush_if_full();
    };
    if (content.references) {
        for (const FxReference& reference : *content.references) {
            write(reference);
        }
    } else {
        for_each_fx_reference(content.text, write);
    }
    output.text() += first ? "]" : "\n  ]";
}

// Reads and decodes the projects one ahead of the one being written, on a
// helper thread: two at a time, as `analyze` reads them, with at most two
// texts held.
class ProjectTexts {
public:
    explicit ProjectTexts(const std::vector<std::string>& paths) : paths_(paths) { start(0); }

    // The text of paths[i], asked for in order.
    std::expected<ProjectContent, std::string> take(std::size_t i)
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
        const auto read = [this, i]() -> std::expected<ProjectContent, std::string> {
            try {
                if (daw_project_format(paths_[i])) {
                    auto references = read_daw_project_references(paths_[i]);
                    if (!references) {
                        return std::unexpected(std::move(references.error()));
                    }
                    return ProjectContent{{}, std::move(*references)};
                }
                auto text = read_project_text(paths_[i]);
                if (!text) {
                    return std::unexpected(std::move(text.error()));
                }
                return ProjectContent{std::move(*text), std::nullopt};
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
    std::future<std::expected<ProjectContent, std::string>> next_;
};

} // namespace

int print_fx_details(const std::vector<std::string>& projects)
{
    ProjectTexts texts(projects);
    // A path given twice is printed once, where it was first read.
    std::unordered_set<std::string_view> printed;
    Output output;
    bool all_read = true;
    errno = 0;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const auto text = texts.take(i);
        if (!text) {
            all_read = false;
            std::cerr << "Error reading " << projects[i] << ": " << text.error() << '\n';
            continue;
        }
        if (!printed.insert(projects[i]).second) {
            continue;
        }
        output.text() += printed.size() == 1 ? "{\n" : ",\n";
        write_project(output, projects[i], *text);
    }
    output.text() += printed.empty() ? "{}\n" : "\n}\n";
    output.flush();
    return finish_standard_output() && all_read ? exit_ok : exit_failure;
}

} // namespace vireloup::cli
