/*
 * Lays out the unused plug-in report and the shorter results summary as text in memory. The export
 * function reads the clock, has the whole report built, and only then hands it to the file writer
 * with the wanted line ending. Used and total counts come from the caller and are printed as
 * given, without being checked against the list of unused plug-ins.
 */
#include "compare/report.hpp"

#include "common/percentage.hpp"
#include "common/text_file.hpp"

#include <string_view>

namespace vireloup {

namespace {

// These strings are built during static initialisation, so a static initialiser in another source
// file must not build a report: the rules might not exist yet.
const std::string heavy_rule(80, '=');
const std::string dotted_rule(80, '.');
constexpr std::string_view bullet = "  \u2022 ";

} // namespace

std::string unused_plugins_report_text(const std::vector<UnusedPlugin>& unused_plugins,
                                       std::size_t used_count, std::size_t total_count,
                                       const LocalDateTime& date, const ReportAdditions& additions)
{
    std::string text;
    // Everything in the report goes through this helper, which is what ends each line with exactly
    // one '\n'; the second piece may be left out.
    const auto line = [&text](std::string_view a, std::string_view b = {}) {
        text.append(a);
        text.append(b);
        text += '\n';
    };
    // The joined label is a temporary that lives until the call returns, long enough for the view
    // that the helper takes.
    const auto bullet_line = [&line](std::string_view label, const std::string& value) {
        line(std::string(bullet) + std::string(label), value);
    };

    line(heavy_rule);
    line("UNUSED PLUGINS REPORT");
    line(heavy_rule);
    line("");
    line("Report date: ", format_display_date(date));
    if (!additions.matching.empty()) {
        line("Matching: ", additions.matching);
    }
    // Notes do not depend on the line above: they are printed even when the matching text is
    // empty.
    for (const auto& note : additions.matching_notes) {
        line(note);
    }
    line("");
    line("STATISTICS:");
    bullet_line("Total installed plugins: ", std::to_string(total_count));
    bullet_line("Plugins used in your projects: ", std::to_string(used_count));
    bullet_line("UNUSED plugins: ", std::to_string(unused_plugins.size()));
    // With nothing installed there is no total to divide by, so the percentage line is left out.
    if (total_count > 0) {
        bullet_line("Percentage unused: ", format_percentage(unused_plugins.size(), total_count) + "%");
    }
    line("");
    // The title block is written even for an empty list, so a section without items still shows
    // its heading. Each item closes with a dotted rule and a blank line, the last one included.
    const auto section = [&line](std::string_view title, const std::vector<ReportItem>& items) {
        line(heavy_rule);
        line(title);
        line(heavy_rule);
        line("");
        for (const auto& item : items) {
            line(bullet, item.title);
            for (const auto& detail : item.details) {
                line("    ", detail);
            }
            line(dotted_rule);
            line("");
        }
    };
    std::vector<ReportItem> unused_items;
    unused_items.reserve(unused_plugins.size());
    for (const auto& plugin : unused_plugins) {
        unused_items.push_back({plugin.name, {"File: " + plugin.file, "Path: " + plugin.path}});
    }
    section("LIST OF UNUSED PLUGINS", unused_items);
    for (const auto& extra : additions.sections) {
        section(extra.title, extra.items);
    }
    line(heavy_rule);
    line("END OF REPORT");
    line(heavy_rule);
    return text;
}

std::expected<void, std::string> export_unused_plugins_report(const std::vector<UnusedPlugin>& unused_plugins,
                                                              const std::string& output_file,
                                                              std::size_t used_count, std::size_t total_count,
                                                              const Clock& clock, LineEnding line_ending,
                                                              const ReportAdditions& additions)
{
    // A failed write comes back to the caller unchanged as the error text.
    const std::string text =
        unused_plugins_report_text(unused_plugins, used_count, total_count, clock.now(), additions);
    return write_text_file(output_file, text, line_ending);
}

// Unlike the report, this text has no line break at its end: the report path is its last line.
std::string results_text(std::size_t installed, std::size_t used, std::size_t unused,
                         const std::string& report_path, std::optional<std::size_t> missing,
                         std::optional<std::size_t> elsewhere)
{
    std::string text = "Analysis complete!\n\n"
                       "\U0001F4CA Statistics:\n";
    text += "  \u2022 Installed plugins: " + std::to_string(installed) + "\n";
    text += "  \u2022 Used plugins: " + std::to_string(used) + "\n";
    text += "  \u2022 UNUSED plugins: " + std::to_string(unused) + "\n";
    // This tests whether a count was given, not its value: 0 still gets a line, while nullopt gets
    // none.
    if (elsewhere) {
        text += "  \u2022 Used from other folders (in Reaper's cache): " + std::to_string(*elsewhere) + "\n";
    }
    if (missing) {
        text += "  \u2022 Missing plugins (needed, not installed): " + std::to_string(*missing) + "\n";
    }
    text += "\n";
    // The percentage brings its own blank line, so exactly one blank line stands before the saved
    // path whether or not it is shown.
    if (installed > 0) {
        text += "  \u2022 Percentage unused: " + format_percentage(unused, installed) + "%\n\n";
    }
    text += "\U0001F4C4 Report saved to:\n" + report_path;
    return text;
}

} // namespace vireloup
