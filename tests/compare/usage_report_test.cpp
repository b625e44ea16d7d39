#include "compare/usage_report.hpp"

#include "common/temp_dir.hpp"
#include "compare/fixed_clock.hpp"
#include "compare/usage_file.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using testing::FixedClock;
using testing::read_bytes;
using testing::TempDir;

std::string golden(const std::string& name)
{
    return read_bytes(std::string(VIRELOUP_TEST_DATA_DIR) + "/usage/" + name);
}

FxReference vst(std::size_t line, std::string description, std::string file, std::string unique_id = {})
{
    FxReference reference;
    reference.tag = "VST";
    reference.line = line;
    reference.description = std::move(description);
    reference.label = reference.description->substr(0, reference.description->find(':'));
    reference.file = file;
    reference.file_name = std::move(file);
    if (!unique_id.empty()) {
        reference.unique_id = std::move(unique_id);
    }
    return reference;
}

InstalledPlugin installed(PluginFormat format, std::string folder, std::string file)
{
    return {format, file, folder + "/" + file, {}, {}};
}

// Two projects on a small library: a plug-in used in two formats, one used
// by a shell, names that need quoting in CSV, a reference nothing holds.
PluginUsage sample_usage()
{
    FxReference clap;
    clap.tag = "CLAP";
    clap.line = 30;
    clap.description = "CLAPi: Surge XT (Surge Synth Team)";
    clap.clap_id = "org.surge-synth-team.surge-xt";
    FxReference shell =
        vst(41, "VST: CLA-76 Mono (Waves)", "WaveShell-VST 9.6_x64.dll<1303613859", "1303613859");
    shell.file_name = "WaveShell-VST 9.6_x64.dll";
    shell.shell_id = "1303613859";
    const std::vector<ProjectReferences> projects = {
        {"/music/ballad.rpp",
         {vst(12, "VST3: Tide EQ 3 (Northfield)", "Tide EQ 3.vst3"),
          vst(40, "VST3: Tide EQ 3 (Northfield)", "Tide EQ 3.vst3"), shell,
          vst(50, "VST: Gone, \"old\" (Nobody)", "Gone.dll"), clap}},
        {"/music/live set.rpp",
         {vst(7, "VST: Tide EQ 3 (Northfield)", "Tide EQ 3.dll"),
          vst(9, "VST: Gone, \"old\" (Nobody)", "Gone.dll")}},
    };
    const std::vector<InstalledPlugin> library = {
        installed(PluginFormat::Vst3, "/vst3", "Tide EQ 3.vst3"),
        installed(PluginFormat::Vst2, "/vst", "Tide EQ 3.dll"),
        installed(PluginFormat::Vst2, "/vst", "WaveShell-VST 9.6_x64.dll"),
        installed(PluginFormat::Vst2, "/vst", "Lumen, \"x64\".dll"),
        installed(PluginFormat::Vst3, "/vst3", "Cedar Room.vst3"),
        installed(PluginFormat::Vst2, "/vst", "Cedar Room.dll"),
    };
    return match_plugin_usage(projects, library, PluginCache{});
}

TEST(UsageReport, MatchesTheGoldenFiles)
{
    const PluginUsage usage = sample_usage();
    const UsageSummary summary = summarize_usage(usage);
    EXPECT_EQ(summary.installed, 6U);
    EXPECT_EQ(summary.used, 3U);
    ASSERT_EQ(usage.missing.size(), 2U);

    TempDir dir;
    const struct {
        const char* golden;
        LineEnding ending;
    } reports[] = {{"report.txt", LineEnding::Lf}, {"report_crlf.txt", LineEnding::CrLf}};
    for (const auto& c : reports) {
        const std::string path = dir / c.golden;
        ASSERT_TRUE(export_usage_report(usage, summary, path, FixedClock{}, c.ending));
        EXPECT_EQ(read_bytes(path), golden(c.golden)) << c.golden;
    }
    for (const char* name : {"usage.csv", "usage.json", "usage.CSV"}) {
        const std::string path = dir / name;
        ASSERT_TRUE(write_usage_file(usage, path));
        EXPECT_EQ(read_bytes(path), golden(name == std::string("usage.CSV") ? "usage.csv" : name)) << name;
    }
}

// Hostile names from the disk and the projects: a spreadsheet evaluates no
// cell, every byte is UTF-8, a line break inside a cell stays as it is while
// records end in CR LF; the JSON keeps projects whose paths are not UTF-8
// apart.
TEST(UsageFile, CellsAreNoFormulasAndAlwaysUtf8)
{
    using namespace std::string_literals;
    const std::vector<ProjectReferences> projects = {
        {"/music/a\xFF.rpp", {vst(3, "=HYPERLINK(\"http://x\")", "Evil.dll")}},
        {"/music/a\xFE.rpp",
         {vst(4, "VST: Gain (North)", "-Gain.dll"), vst(9, "VST: Gain (North)", "-Gain.dll")}},
        {"/music/b.rpp", {vst(5, "VST: Gain (North)", "-Gain.dll")}},
    };
    const std::vector<InstalledPlugin> library = {
        installed(PluginFormat::Vst2, "/vst", "-Gain.dll"),
        installed(PluginFormat::Vst2, "/vst", "@SUM(A1).dll"),
        installed(PluginFormat::Vst2, "/vst", "\tTab.dll"),
        installed(PluginFormat::Vst2, "/vst", "+Plus.dll"),
        installed(PluginFormat::Vst2, "/vst", "Zo\xEB.dll"),
    };
    const PluginUsage usage = match_plugin_usage(projects, library, PluginCache{});
    EXPECT_EQ(
        usage_csv_text(usage),
        "name,format,file,path,used,status,used_by\r\n"
        "'\tTab,vst2,'\tTab.dll,/vst/\tTab.dll,no,unused,\r\n"
        "'+Plus,vst2,'+Plus.dll,/vst/+Plus.dll,no,unused,\r\n"
        "'-Gain,vst2,'-Gain.dll,/vst/-Gain.dll,yes,used,\"/music/a\uFFFD.rpp (lines 4, 9)\n"
        "/music/b.rpp (line 5)\"\r\n"
        "'@SUM(A1),vst2,'@SUM(A1).dll,/vst/@SUM(A1).dll,no,unused,\r\n"
        "Zo\uFFFD,vst2,Zo\uFFFD.dll,/vst/Zo\uFFFD.dll,no,unused,\r\n"
        "\"'=HYPERLINK(\"\"http://x\"\")\",vst2,Evil.dll,,missing,missing,/music/a\uFFFD.rpp (line 3)\r\n");

    TempDir dir;
    ASSERT_TRUE(write_usage_file(usage, dir / "usage.csv"));
    EXPECT_EQ(read_bytes(dir / "usage.csv"), usage_csv_text(usage)) << "written as it is";

    const auto json = nlohmann::json::parse(usage_json_text(usage));
    std::vector<std::string> projects_using_gain;
    for (const auto& plugin : json["plugins"]) {
        if (plugin["file"] == "-Gain.dll") {
            for (const auto& use : plugin["used_by"]) {
                projects_using_gain.push_back(use["project"]);
            }
        }
        if (plugin["name"] == "Zo\uFFFD") {
            EXPECT_EQ(plugin["path"], "/vst/Zo\0EB.dll"s);
        }
    }
    EXPECT_EQ(projects_using_gain, (std::vector<std::string>{"/music/a\0FE.rpp"s, "/music/b.rpp"}));
    EXPECT_EQ(json["missing"][0]["needed_by"][0]["project"], "/music/a\0FF.rpp"s);
}

TEST(UsageReport, FactsAddSizeLastUseAndVendorToEveryRow)
{
    PluginUsage usage;
    usage.plugins = {{{PluginFormat::Vst3, "A.vst3", "/v/A.vst3", {}, {}},
                      {{"/p/old.rpp", 3, MatchRule::FileName}, {"/p/new.rpp", 5, MatchRule::Identifier}}},
                     {{PluginFormat::Vst2, "B.dll", "/v/B.dll", {}, {}}, {}}};
    usage.missing = {{"VST: C (Vendor)", "vst2", "C.dll", {{"/p/gone.rpp", {2}}}}};
    UsageFacts facts;
    facts.sizes = {{"/v/A.vst3", 5300}}; // B.dll could not be measured
    facts.project_times = {{"/p/old.rpp", 951'782'400}, {"/p/new.rpp", 1'741'356'309}};
    facts.vendors = {{"/v/A.vst3", "Acme, Inc."}}; // B.dll's vendor is not known

    // An installed row's vendor from the facts, a missing one's from its description.
    EXPECT_EQ(usage_csv_text(usage, &facts),
              "name,format,file,path,used,status,used_by,size,last_used,vendor\r\n"
              "A,vst3,A.vst3,/v/A.vst3,yes,used,\"/p/old.rpp (line 3)\n/p/new.rpp (line 5)\",5300,2025-03-07,"
              "\"Acme, Inc.\"\r\n"
              "B,vst2,B.dll,/v/B.dll,no,unused,,,,\r\n"
              "VST: C (Vendor),vst2,C.dll,,missing,missing,/p/gone.rpp (line 2),,,Vendor\r\n");
    const std::string json = usage_json_text(usage, &facts);
    EXPECT_NE(json.find("\"used_by\": [\n        {\n          \"project\": \"/p/old.rpp\""),
              std::string::npos);
    EXPECT_NE(json.find("      \"size\": 5300,\n      \"last_used\": \"2025-03-07\",\n      \"vendor\": "
                        "\"Acme, Inc.\"\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("      \"size\": null,\n      \"last_used\": null,\n      \"vendor\": null\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"vendor\": \"Vendor\""), std::string::npos) << json;
    // Without facts, the file is as before.
    EXPECT_EQ(usage_csv_text(usage).substr(0, 43), "name,format,file,path,used,status,used_by\r\n");
}

TEST(UsageReport, CountsEveryPathAndNamesTheCacheRead)
{
    const auto at = [](std::string folder, std::string file) {
        return InstalledPluginUsage{{PluginFormat::Vst2, file, folder + "/" + file, {}, {}}, {}};
    };
    PluginUsage usage;
    usage.plugins = {at("/b", "Comp.dll"), at("/a", "comp.dll"), at("/a", "Verb.dll"), at("/a", "Verb.vst3")};
    usage.plugins[3].used_by.push_back({"song.rpp", 3, MatchRule::FileName});
    const UsageSummary summary = summarize_usage(usage);
    EXPECT_EQ(summary.installed, 4U);
    EXPECT_EQ(summary.used, 1U);
    EXPECT_EQ(summary.unused, (std::vector<UnusedPlugin>{{"comp", "comp.dll", "/a/comp.dll"},
                                                         {"Comp", "Comp.dll", "/b/Comp.dll"},
                                                         {"Verb", "Verb.dll", "/a/Verb.dll"}}));

    const struct {
        CacheSource cache;
        const char* text;
    } cases[] = {
        {{}, "Reaper cache: none found (IDs come from the plug-in files alone)"},
        {{"/r", 0, 0, 0}, "Reaper cache: none in /r (IDs come from the plug-in files alone)"},
        {{"/r", 1, 1, 0}, "Reaper cache: /r (1 plug-in file)"},
        {{"/r", 2, 812, 3}, "Reaper cache: /r (812 plug-in files, 3 Audio Units)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cache_source_text(c.cache), c.text);
    }
}

TEST(UsageReport, EmptyUsageKeepsEverySection)
{
    const PluginUsage usage;
    const UsageSummary summary = summarize_usage(usage);
    const std::string text = unused_plugins_report_text(summary.unused, summary.used, summary.installed,
                                                        FixedClock{}.now(), usage_report_additions(usage));
    EXPECT_EQ(text, golden("empty.txt"));
}

TEST(UsageReport, ResultsTextAddsTheElsewhereAndMissingCounts)
{
    EXPECT_EQ(results_text(4, 2, 2, "/tmp/r.txt", 3, 1),
              "Analysis complete!\n\n"
              "\U0001F4CA Statistics:\n"
              "  \u2022 Installed plugins: 4\n"
              "  \u2022 Used plugins: 2\n"
              "  \u2022 UNUSED plugins: 2\n"
              "  \u2022 Used from other folders (in Reaper's cache): 1\n"
              "  \u2022 Missing plugins (needed, not installed): 3\n\n"
              "  \u2022 Percentage unused: 50.0%\n\n"
              "\U0001F4C4 Report saved to:\n/tmp/r.txt");
}

TEST(UsageFileKind, ByExtension)
{
    EXPECT_EQ(usage_file_kind("a/b.csv"), UsageFileKind::Csv);
    EXPECT_EQ(usage_file_kind("B.JSON"), UsageFileKind::Json);
    EXPECT_EQ(usage_file_kind("usage.txt"), std::nullopt);
    EXPECT_EQ(usage_file_kind("csv"), std::nullopt);
}

} // namespace
} // namespace vireloup
