#include "cli/fx_details.hpp"

#include "cli/commands.hpp"
#include "cli/parallel_reads.hpp"
#include "cli/standard_output.hpp"
#include "project/read_fx_references.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <iostream>
#include <optional>
#include <string_view>
#include <unordered_set>

// Written straight into text rather than through JSON values: a large
// project holds tens of thousands of instances, and building and destroying
// a value per member would cost more than reading the project. The layout is
// nlohmann's dump(2), as the other subcommands print.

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

void append_reference(std::string& out, const FxReference& reference)
{
    out += "    {\n      \"line\": ";
    out += std::to_string(reference.line);
    out += ",\n      \"tag\": ";
    append_string(out, reference.tag);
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

// `"path": [...]` at the object's first level.
void write_project(Output& output, const std::string& path, const std::vector<FxReference>& references)
{
    std::string& out = output.text();
    // A path need not be UTF-8; such bytes come out as U+FFFD, as in `analyze`.
    out += "  ";
    out +=
        nlohmann::ordered_json(path).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (references.empty()) {
        out += ": []";
        return;
    }
    out += ": [\n";
    for (std::size_t i = 0; i < references.size(); ++i) {
        append_reference(out, references[i]);
        out += i + 1 < references.size() ? ",\n" : "\n";
        output.flush_if_full();
    }
    out += "  ]";
}

} // namespace

int print_fx_details(const std::vector<std::string>& projects)
{
    std::vector<std::expected<std::vector<FxReference>, std::string>> found(projects.size());
    for_each_index_in_parallel(projects.size(), 2,
                               [&](std::size_t i) { found[i] = read_fx_references(projects[i]); });

    // A path given twice is printed once, where it was first read.
    std::unordered_set<std::string_view> printed;
    Output output;
    bool all_read = true;
    errno = 0;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        if (!found[i]) {
            all_read = false;
            std::cerr << "Error reading " << projects[i] << ": " << found[i].error() << '\n';
            continue;
        }
        if (!printed.insert(projects[i]).second) {
            continue;
        }
        output.text() += printed.size() == 1 ? "{\n" : ",\n";
        write_project(output, projects[i], *found[i]);
        found[i] = {}; // each project's records go once they are written
    }
    output.text() += printed.empty() ? "{}\n" : "\n}\n";
    output.flush();
    return finish_standard_output() && all_read ? exit_ok : exit_failure;
}

} // namespace vireloup::cli
