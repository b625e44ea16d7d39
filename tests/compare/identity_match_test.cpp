#include "compare/identity_match.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vireloup {
namespace {

using Opt = std::optional<std::string>;

FxReference vst(std::string description, Opt file, Opt unique_id = {}, Opt guid = {})
{
    FxReference reference;
    reference.tag = "VST";
    reference.line = 1;
    reference.description = std::move(description);
    reference.label = reference.description->substr(0, reference.description->find(':'));
    reference.file = file;
    reference.file_name = std::move(file);
    reference.unique_id = std::move(unique_id);
    reference.vst3_guid = std::move(guid);
    return reference;
}

FxReference other(std::string tag, std::string description)
{
    FxReference reference;
    reference.tag = std::move(tag);
    reference.line = 1;
    reference.description = std::move(description);
    return reference;
}

InstalledPlugin installed(PluginFormat format, std::string file, std::vector<std::string> ids = {})
{
    std::string path = "/plugins/" + file;
    return {format, std::move(file), std::move(path), std::move(ids), {}};
}

CachedPlugin cached(std::string name, Opt unique_id, Opt guid = {}, Opt shell_id = {})
{
    return {std::move(name), false, std::move(unique_id), std::move(guid), std::move(shell_id), {}};
}

CachedFile cache_line(std::string key, PluginFormat format, std::vector<CachedPlugin> plugins,
                      bool shell = false)
{
    return {std::move(key), format, shell, std::move(plugins)};
}

const std::string proq_guid = "72C4DB717A4D459AB97E51745D84B39D";
const std::string tide_guid = "1111222233334444555566667777AAAA";
const std::string ssl_guid = "BBBB222233334444555566667777CCCC";

// One machine's plug-ins, with Reaper's cache of them.
const std::vector<InstalledPlugin> library = {
    installed(PluginFormat::Vst3, "FabFilter Pro-Q 3.vst3"),
    installed(PluginFormat::Vst3, "WaveShell-VST3 9.6_x64.vst3"),
    installed(PluginFormat::Vst3, "WaveShell-VST3 10.0_x64.vst3"),
    installed(PluginFormat::Vst2, "TDR VOS SlickEQ.dll"),
    installed(PluginFormat::Vst2, "Zebra3.dll"),
    installed(PluginFormat::Vst2, "reaeq.vst.so"),
    installed(PluginFormat::Vst2, "Playtime.vst"),
    installed(PluginFormat::Clap, "Surge XT.clap"),
    installed(PluginFormat::Lv2, "fil4.lv2", {"http://gareus.org/oss/lv2/fil4#stereo"}),
    installed(PluginFormat::Au, "ADClip7.component"),
    installed(PluginFormat::Vst3, "Tide EQ 3.vst3", {tide_guid}),
    installed(PluginFormat::Vst2, "Zebra2(x64).dll"),
    installed(PluginFormat::Vst2, "Zebra2.dll"),
    installed(PluginFormat::Vst2, "Lumen.dll"),
};

const PluginCache library_cache = {
    {
        cache_line("FabFilter_Pro_Q_3.vst3", PluginFormat::Vst3,
                   {cached("Pro-Q 3 (FabFilter)", "756089518", proq_guid)}),
        cache_line(
            "WaveShell_VST3_9.6_x64.vst3", PluginFormat::Vst3,
            {cached("CLA-76 Mono (Waves)", "1303613859", "AAAA2222333344445555666677778888", "1303613859")},
            true),
        cache_line("WaveShell_VST3_10.0_x64.vst3", PluginFormat::Vst3,
                   {cached("SSLComp Stereo (Waves)", "555", ssl_guid, "555")}, true),
        cache_line("TDR_VOS_SlickEQ.dll", PluginFormat::Vst2,
                   {cached("SlickEQ (Variety of Sound)", "1415852336")}),
        cache_line("Playtime.vst", PluginFormat::Vst2, {cached("Playtime (Helgoboss)", "999")}),
        cache_line("Zebra3.dll", PluginFormat::Vst2, {cached("Zebra3 (u-he) (8 out)", "4242")}),
        cache_line("Surge_XT.clap", PluginFormat::Clap,
                   {{"Surge XT (Surge Synth Team)", true, {}, {}, {}, "org.surge-synth-team.surge-xt"}}),
        cache_line("Zebra2.dll", PluginFormat::Vst2, {cached("Zebra2 x86 (u-he)", "942782582")}),
        cache_line("Zebra2_x64_.dll", PluginFormat::Vst2, {cached("Zebra2 (u-he)", "942782582")}),
    },
    {},
    {},
};

std::vector<std::string> used_files(const PluginUsage& usage)
{
    std::vector<std::string> files;
    for (const auto& plugin : usage.plugins) {
        if (plugin.used()) {
            files.push_back(plugin.plugin.file);
        }
    }
    return files;
}

TEST(MatchPluginUsage, ResolvesEachReferenceByTheFirstRuleThatFindsAFile)
{
    FxReference clap = other("CLAP", "CLAPi: Surge XT (Surge Synth Team)");
    clap.clap_id = "org.surge-synth-team.surge-xt";
    FxReference lv2 = other("LV2", "LV2: x42-eq - Parametric Equalizer Stereo (x42)");
    lv2.lv2_uri = "http://gareus.org/oss/lv2/fil4#stereo";
    FxReference au = other("AU", "AU: ADClip7 (Airwindows)");
    au.file = "Airwindows: ADClip7";
    FxReference shell_suffix = vst("VST: L1 limiter (Waves)", "WaveShell-VST3 9.6_x64.vst3");
    shell_suffix.shell_id = "1303613859";

    const struct {
        const char* what;
        FxReference reference;
        std::vector<std::string> used; // empty: missing
        MatchRule rule;
    } cases[] = {
        {"file, as written",
         vst("VST3: Pro-Q 3 (FabFilter)", "FabFilter Pro-Q 3.vst3", "756089518", proq_guid),
         {"FabFilter Pro-Q 3.vst3"},
         MatchRule::FileName},
        {"file, case and Reaper's mangling",
         vst("VST3: Renamed (FabFilter)", "fabfilter_pro_q_3.VST3"),
         {"FabFilter Pro-Q 3.vst3"},
         MatchRule::FileName},
        {"file before a contradicting ID",
         vst("VST: Zebra2 (u-he)", "Zebra2(x64).dll", "1"),
         {"Zebra2(x64).dll"},
         MatchRule::FileName},
        {"shell holding the sub-plug-in",
         vst("VST3: CLA-76 Mono (Waves)", "WaveShell-VST3 9.6_x64.vst3", "1303613859"),
         {"WaveShell-VST3 9.6_x64.vst3"},
         MatchRule::FileName},
        {"shell suffix", shell_suffix, {"WaveShell-VST3 9.6_x64.vst3"}, MatchRule::FileName},
        {"sub-plug-in moved to a newer shell",
         vst("VST3: SSLComp Stereo (Waves)", "WaveShell-VST3 9.6_x64.vst3", "555", ssl_guid),
         {"WaveShell-VST3 10.0_x64.vst3"},
         MatchRule::Identifier},
        {"shell lacking the sub-plug-in, found nowhere else",
         vst("VST3: Gone (Waves)", "WaveShell-VST3 9.6_x64.vst3", "4242"),
         {"WaveShell-VST3 9.6_x64.vst3"},
         MatchRule::FileName},
        {"VST3 class ID from the cache",
         vst("VST3: Pro-Q 3 (FabFilter)", "Old Name.vst3", "1", proq_guid),
         {"FabFilter Pro-Q 3.vst3"},
         MatchRule::Identifier},
        {"VST3 class ID from the bundle",
         vst("VST3: Tide EQ 3 (North)", "T3.vst3", "7", tide_guid),
         {"Tide EQ 3.vst3"},
         MatchRule::Identifier},
        {"VST3 unique ID",
         vst("VST3: Q (FabFilter)", "Q.vst3", "756089518", "00000000000000000000000000000000"),
         {"FabFilter Pro-Q 3.vst3"},
         MatchRule::Identifier},
        {"VST2 unique ID",
         vst("VST: SlickEQ (Variety of Sound)", "TDR VOS SlickEQ (x64).dll", "1415852336"),
         {"TDR VOS SlickEQ.dll"},
         MatchRule::Identifier},
        {"VST2 ID never meets a VST3",
         vst("VST: Q2 (FabFilter)", "Q2.dll", "756089518"),
         {},
         MatchRule::Name},
        {"unique ID 0 identifies nothing",
         vst("VST: Nothing (Nobody)", "Nothing.dll", "0"),
         {},
         MatchRule::Name},
        {"several files with one ID: the display name's",
         vst("VST: Zebra2 (u-he)", "Zebra2 (old).dll", "942782582"),
         {"Zebra2(x64).dll"},
         MatchRule::Identifier},
        {"several files with one ID: else the cache's first",
         vst("VST: Zebra (u-he)", "Zebra2 (old).dll", "942782582"),
         {"Zebra2.dll"},
         MatchRule::Identifier},
        {"CLAP ID", clap, {"Surge XT.clap"}, MatchRule::Identifier},
        {"LV2 URI", lv2, {"fil4.lv2"}, MatchRule::Identifier},
        {"AU vendor and name", au, {"ADClip7.component"}, MatchRule::Identifier},
        {"Windows file on Linux, no cache entry",
         vst("VST: ReaEQ (Cockos)", "reaeq.dll", "1919247729"),
         {"reaeq.vst.so"},
         MatchRule::OtherSystemFile},
        {"Windows file on macOS, no ID",
         vst("VSTi: Playtime (Helgoboss)", "Playtime.dll"),
         {"Playtime.vst"},
         MatchRule::OtherSystemFile},
        {"other system's file whose ID differs",
         vst("VSTi: Playtime 2 (Helgoboss)", "Playtime.dll", "123"),
         {},
         MatchRule::Name},
        {"VST3 is one name everywhere",
         vst("VST3: Pro-Q 3 (FabFilter)", "Playtime.vst3"),
         {},
         MatchRule::Name},
        {"names when nothing else finds it",
         vst("VSTi: Lumen (Ostrava Labs)", "Lumen_x64.dll"),
         {"Lumen.dll"},
         MatchRule::Name},
        {"names only for VST lines", other("AU", "AU: Lumen (Ostrava Labs)"), {}, MatchRule::Name},
        {"names against the cache's own",
         vst("VST: TDR VOS SlickEQ (Tokyo Dawn Labs)", "TDR VOS SlickEQ (x64).dll"),
         {},
         MatchRule::Name},
        {"names against the cache's, channels aside",
         vst("VSTi: Zebra3 (u-he)", "Zebra3_x64.dll"),
         {"Zebra3.dll"},
         MatchRule::Name},
        {"no name in the description",
         vst("VSTi: Lumen (Ostrava Labs) (2->4ch)", "Lumen_x64.dll"),
         {},
         MatchRule::Name},
    };
    for (const auto& c : cases) {
        const auto usage = match_plugin_usage({{"song.rpp", {c.reference}}}, library, library_cache);
        EXPECT_EQ(used_files(usage), c.used) << c.what;
        if (c.used.empty()) {
            ASSERT_EQ(usage.missing.size(), 1U) << c.what;
            EXPECT_EQ(usage.missing[0].needed_by, (std::vector<ProjectLines>{{"song.rpp", {1}}})) << c.what;
            continue;
        }
        EXPECT_TRUE(usage.missing.empty()) << c.what;
        for (const auto& plugin : usage.plugins) {
            if (plugin.used()) {
                EXPECT_EQ(plugin.used_by, (std::vector<PluginUse>{{"song.rpp", 1, c.rule}})) << c.what;
            }
        }
    }
}

TEST(MatchPluginUsage, WithoutTheCacheFileNamesAndBundleIdsStillResolve)
{
    const std::vector<FxReference> references = {
        vst("VST3: Pro-Q 3 (FabFilter)", "FabFilter Pro-Q 3.vst3", "756089518", proq_guid),
        vst("VST3: Tide EQ 3 (North)", "T3.vst3", "7", tide_guid),
        vst("VST: SlickEQ (Variety of Sound)", "TDR VOS SlickEQ (x64).dll", "1415852336"),
        vst("VSTi: Playtime (Helgoboss)", "Playtime.dll", "123"),
    };
    const auto usage = match_plugin_usage({{"song.rpp", references}}, library, PluginCache{});
    EXPECT_EQ(used_files(usage),
              (std::vector<std::string>{"FabFilter Pro-Q 3.vst3", "Playtime.vst", "Tide EQ 3.vst3"}));
    ASSERT_EQ(usage.missing.size(), 1U);
    EXPECT_EQ(
        usage.missing[0],
        (MissingPlugin{
            "VST: SlickEQ (Variety of Sound)", "vst2", "TDR VOS SlickEQ (x64).dll", {{"song.rpp", {1}}}}));
}

TEST(MatchPluginUsage, NameRuleOnlyWhenNoFileRuleResolves)
{
    // Zebra2(x64).dll is loaded by its file; the unrelated Zebra2.dll, whose
    // name normalises the same, stays unused.
    const auto usage = match_plugin_usage(
        {{"song.rpp", {vst("VSTi: Zebra2 (u-he)", "Zebra2(x64).dll", "942782582")}}}, library, library_cache);
    EXPECT_EQ(used_files(usage), std::vector<std::string>{"Zebra2(x64).dll"});
}

TEST(MatchPluginUsage, ListsUsesAndMissingReferencesInProjectAndLineOrder)
{
    auto at = [](FxReference reference, std::size_t line) {
        reference.line = line;
        return reference;
    };
    FxReference offline = at(vst("VST: SlickEQ (Variety of Sound)", "TDR VOS SlickEQ.dll"), 9);
    offline.offline = true;
    FxReference offline_missing = at(vst("VST: Gone (Nobody)", "Gone.dll"), 12);
    offline_missing.offline = true;
    FxReference js = at(other("JS", "JS: Volume"), 2);
    js.js_path = "utility/volume";
    const std::vector<ProjectReferences> projects = {
        {"a.rpp",
         {at(vst("VST3: CLA-76 Mono (Waves)", "WaveShell-VST3 9.6_x64.vst3", "1303613859"), 3), js,
          at(other("VIDEO_EFFECT", "Video processor"), 4), at(vst("VST: Gone (Nobody)", "Gone.dll"), 7),
          offline, offline_missing}},
        {"templates/b.RTrackTemplate",
         {at(vst("VST3: CLA-76 Mono (Waves)", "WaveShell-VST3 9.6_x64.vst3", "1303613859"), 5),
          at(other("AU", "AU: Apple: AUGraphicEQ"), 6), at(vst("VST: Gone (Nobody)", "Gone.dll"), 8)}},
    };

    const auto usage = match_plugin_usage(projects, library, library_cache);
    EXPECT_EQ(usage.plugins[1].used_by,
              (std::vector<PluginUse>{{"a.rpp", 3, MatchRule::FileName},
                                      {"templates/b.RTrackTemplate", 5, MatchRule::FileName}}));
    EXPECT_EQ(usage.plugins[3].used_by, (std::vector<PluginUse>{{"a.rpp", 9, MatchRule::FileName}}));
    // One per description and target, in first-use order, with every line.
    EXPECT_EQ(usage.missing,
              (std::vector<MissingPlugin>{
                  {"VST: Gone (Nobody)",
                   "vst2",
                   "Gone.dll",
                   {{"a.rpp", {7, 12}}, {"templates/b.RTrackTemplate", {8}}}},
                  {"AU: Apple: AUGraphicEQ", "au", "", {{"templates/b.RTrackTemplate", {6}}}}}));
    EXPECT_EQ(usage.plugins.size(), library.size());

    const auto ignoring = match_plugin_usage(projects, library, library_cache, {.ignore_offline = true});
    EXPECT_FALSE(ignoring.plugins[3].used());
    ASSERT_EQ(ignoring.missing.size(), 2U);
    EXPECT_EQ(ignoring.missing[0].needed_by,
              (std::vector<ProjectLines>{{"a.rpp", {7}}, {"templates/b.RTrackTemplate", {8}}}));
}

TEST(MatchPluginUsage, ReferencesOnlyTheCacheListsAreInstalledElsewhere)
{
    const std::string verb_guid = "99998888777766665555444433332222";
    const PluginCache stock_cache = {
        {
            cache_line("reacomp.dll", PluginFormat::Vst2, {cached("ReaComp (Cockos)", "1919247213")}),
            cache_line("Stock_Verb.vst3", PluginFormat::Vst3, {cached("Verb (Stock)", "5", verb_guid)}),
            cache_line("Sylenth1.dll", PluginFormat::Vst2, {cached("Sylenth1 (LennarDigital)", "7777")}),
            cache_line("ReaEQ.vst.dylib", PluginFormat::Vst2, {cached("ReaEQ (Cockos)", "1919247729")}),
            cache_line("Vital.clap", PluginFormat::Clap,
                       {{"Vital (Vital Audio)", true, {}, {}, {}, "audio.vital.synth"}}),
            cache_line("Apple: AUGraphicEQ", PluginFormat::Au, {cached("AUGraphicEQ", {})}),
        },
        {"/reaper/reaper-vstplugins64.ini"},
        "/reaper",
    };
    FxReference clap = other("CLAP", "CLAPi: Vital (Vital Audio)");
    clap.clap_id = "audio.vital.synth";
    FxReference au = other("AU", "AU: AUGraphicEQ (Apple)");
    au.file = "Apple: AUGraphicEQ";
    const struct {
        const char* what;
        FxReference reference;
        const char* cache_key; // nullptr: missing; "": the installed file
    } cases[] = {
        {"file name", vst("VST: ReaComp (Cockos)", "reacomp.dll", "1919247213"), "reacomp.dll"},
        {"file name, case ignored", vst("VST: ReaComp (Cockos)", "ReaComp.DLL"), "reacomp.dll"},
        {"VST3 class ID, file renamed", vst("VST3: Verb (Stock)", "Old Verb.vst3", "1", verb_guid),
         "Stock_Verb.vst3"},
        {"VST2 unique ID, file renamed", vst("VST: Sylenth1 (LennarDigital)", "Sylenth1 x64.dll", "7777"),
         "Sylenth1.dll"},
        {"other system's file", vst("VST: ReaEQ (Cockos)", "reaeq.dll"), "ReaEQ.vst.dylib"},
        {"other system's file whose ID differs", vst("VST: ReaEQ (Cockos)", "reaeq.dll", "999"), nullptr},
        {"VST2 ID never meets a VST3", vst("VST: Verb (Stock)", "Verb.dll", "5"), nullptr},
        {"CLAP ID", clap, "Vital.clap"},
        {"AU vendor and name", au, "Apple: AUGraphicEQ"},
        {"cached nowhere", vst("VST: Gone (Nobody)", "Gone.dll", "4321"), nullptr},
        {"installed before cached", vst("VST: Lumen (Ostrava Labs)", "Lumen.dll"), ""},
    };
    const std::vector<InstalledPlugin> lumen = {installed(PluginFormat::Vst2, "Lumen.dll")};
    for (const auto& c : cases) {
        const auto usage = match_plugin_usage({{"song.rpp", {c.reference}}}, lumen, stock_cache);
        EXPECT_EQ(usage.plugins.front().used(), c.cache_key != nullptr && *c.cache_key == '\0') << c.what;
        if (c.cache_key == nullptr) {
            EXPECT_TRUE(usage.installed_elsewhere.empty()) << c.what;
            EXPECT_EQ(usage.missing.size(), 1U) << c.what;
        } else if (*c.cache_key != '\0') {
            EXPECT_TRUE(usage.missing.empty()) << c.what;
            EXPECT_EQ(usage.installed_elsewhere,
                      (std::vector<InstalledElsewhere>{
                          {c.reference.description.value_or(""),
                           c.reference.tag == "VST" ? (c.reference.vst3_guid ? "vst3" : "vst2")
                                                    : (c.reference.tag == "AU" ? "au" : "clap"),
                           c.reference.file_name.value_or(
                               c.reference.clap_id.value_or(c.reference.file.value_or(""))),
                           c.cache_key,
                           {{"song.rpp", {1}}}}}))
                << c.what;
        }
    }
    // The cache read is told with the usage.
    const auto usage = match_plugin_usage({}, lumen, stock_cache);
    EXPECT_EQ(usage.cache, (CacheSource{"/reaper", 1, 5, 1}));
}

TEST(MatchPluginUsage, EachInstalledPathIsOneEntry)
{
    const auto at = [](std::string folder, std::string file) {
        return InstalledPlugin{PluginFormat::Vst2, file, folder + "/" + file, {}, {}};
    };
    // A folder walked twice (listed with its parent), a copy in another
    // folder, and a hard link: another name of the same file.
    const std::vector<InstalledPlugin> found = {
        at("/vst", "Comp.dll"),      at("/vst/old", "Comp.dll"), at("/vst", "Verb.dll"),
        at("/vst", "Verb Link.dll"), at("/vst/old", "Comp.dll"), at("/vst", "Comp.dll"),
    };
    const auto usage = match_plugin_usage(
        {{"song.rpp", {vst("VST: Comp (North)", "Comp.dll"), vst("VST: Verb (North)", "Verb Link.dll")}}},
        found, PluginCache{});
    std::vector<std::pair<std::string, std::size_t>> entries;
    for (const auto& plugin : usage.plugins) {
        entries.emplace_back(plugin.plugin.path, plugin.used_by.size());
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::size_t>>{{"/vst/Comp.dll", 1},
                                                                         {"/vst/old/Comp.dll", 1},
                                                                         {"/vst/Verb.dll", 0},
                                                                         {"/vst/Verb Link.dll", 1}}));
}

// A reference of another DAW's project: no line, no description, the
// standard said by the format.
FxReference foreign(ProjectFormat format, PluginStandard standard, Opt name, Opt path = {},
                    Opt unique_id = {}, Opt guid = {}, Opt vst2_id = {})
{
    FxReference reference;
    reference.tag = standard == PluginStandard::Clap ? "CLAP" : "VST";
    reference.format = format;
    reference.standard = standard;
    reference.name = std::move(name);
    if (path) {
        reference.file = path;
        reference.file_name = path->substr(path->find_last_of("\\/") + 1);
    }
    reference.unique_id = std::move(unique_id);
    reference.vst3_guid = std::move(guid);
    reference.vst2_id = std::move(vst2_id);
    return reference;
}

TEST(MatchPluginUsage, OtherDawsReferencesTakeTheSameRulesByTheirStandard)
{
    const std::string drummer_compat = "565354534433617375706572696F7220"; // "VST" "SD3a" "superior "
    const std::vector<InstalledPlugin> installed_here = {
        installed(PluginFormat::Vst3, "FabFilter Pro-Q 3.vst3"),
        installed(PluginFormat::Vst2, "TDR VOS SlickEQ.dll"),
        installed(PluginFormat::Vst3, "Tide EQ 3.vst3", {tide_guid}),
        installed(PluginFormat::Vst2, "Lumen.dll"),
        installed(PluginFormat::Vst3, "Superior Drummer 3.vst3", {drummer_compat}),
        installed(PluginFormat::Clap, "Surge XT.clap"),
        installed(PluginFormat::Vst2, "Sylenth1.dll"),
        installed(PluginFormat::Vst3, "Sylenth1.vst3"),
        installed(PluginFormat::Au, "ValhallaRoom.component"),
    };
    const auto fl = ProjectFormat::FlStudio;
    const auto cubase = ProjectFormat::Cubase;
    const auto vst2 = PluginStandard::Vst2;
    const auto vst3 = PluginStandard::Vst3;
    const struct {
        const char* what;
        FxReference reference;
        std::vector<std::string> used; // empty: missing, as `missing`
        MatchRule rule;
        MissingPlugin missing;
    } cases[] = {
        {"a stored path: its file name, no line",
         foreign(fl, vst2, "Sylenth1", "C:\\VstPlugins\\Sylenth1.dll", "1937337393"),
         {"Sylenth1.dll"},
         MatchRule::FileName,
         {}},
        {"a VST3's stored path",
         foreign(fl, vst3, "Sylenth1", "C:\\Program Files\\Common Files\\VST3\\Sylenth1.vst3"),
         {"Sylenth1.vst3"},
         MatchRule::FileName,
         {}},
        {"only a class ID, through Reaper's cache",
         foreign(cubase, vst3, {}, {}, {}, proq_guid),
         {"FabFilter Pro-Q 3.vst3"},
         MatchRule::Identifier,
         {}},
        {"only a class ID, through moduleinfo.json",
         foreign(cubase, vst3, "Tide", {}, {}, tide_guid),
         {"Tide EQ 3.vst3"},
         MatchRule::Identifier,
         {}},
        {"only a VST2 ID, through Reaper's cache",
         foreign(fl, vst2, {}, {}, "1415852336"),
         {"TDR VOS SlickEQ.dll"},
         MatchRule::Identifier,
         {}},
        {"a VST2 ID never meets a VST3's",
         foreign(fl, vst2, "Q", {}, "756089518"),
         {},
         MatchRule::Name,
         {"Q", "vst2", "756089518", {{"song", {0}}}}},
        {"a VST2 name never takes the VST3 of that name",
         foreign(fl, vst2, "Tide EQ 3"),
         {},
         MatchRule::Name,
         {"Tide EQ 3", "vst2", "Tide EQ 3", {{"song", {0}}}}},
        {"nor a VST3 name the VST2",
         foreign(cubase, vst3, "Lumen", {}, {}, "0123456789ABCDEF0123456789ABCDEF"),
         {},
         MatchRule::Name,
         {"Lumen", "vst3", "0123456789ABCDEF0123456789ABCDEF", {{"song", {0}}}}},
        {"a name alone, its standard unstated: VST2 or VST3",
         foreign(fl, PluginStandard::Unstated, "Lumen"),
         {"Lumen.dll"},
         MatchRule::Name,
         {}},
        {"a CLAP name",
         foreign(fl, PluginStandard::Clap, "Surge XT"),
         {"Surge XT.clap"},
         MatchRule::Name,
         {}},
        {"a CLAP file's stored path",
         foreign(fl, PluginStandard::Clap, "Surge", "C:\\CLAP\\Surge XT.clap"),
         {"Surge XT.clap"},
         MatchRule::FileName,
         {}},
        {"Cubase's VST2 class ID: the VST3 that declares it, the VST2 not installed",
         foreign(cubase, vst2, "Superior Drummer 3", {}, "1396978529", {}, drummer_compat),
         {"Superior Drummer 3.vst3"},
         MatchRule::Identifier,
         {}},
        {"the same ID from FL Studio is no Cubase class ID",
         foreign(fl, vst2, "Superior Drummer 3", {}, "1396978529", {}, drummer_compat),
         {},
         MatchRule::Name,
         {"Superior Drummer 3", "vst2", "1396978529", {{"song", {0}}}}},
        {"an Audio Unit named and nothing else (Studio One)",
         [] {
             FxReference reference =
                 foreign(ProjectFormat::StudioOne, PluginStandard::AudioUnit, "ValhallaRoom");
             reference.tag = "AU";
             return reference;
         }(),
         {"ValhallaRoom.component"},
         MatchRule::Identifier,
         {}},
        {"missing, named with its vendor",
         [] {
             FxReference reference = foreign(fl, vst2, "Gone", "D:\\VST\\Gone.dll", "42");
             reference.vendor = "Nobody";
             return reference;
         }(),
         {},
         MatchRule::Name,
         {"Gone (Nobody)", "vst2", "Gone.dll", {{"song", {0}}}}},
    };
    for (const auto& c : cases) {
        const auto usage = match_plugin_usage({{"song", {c.reference}}}, installed_here, library_cache);
        EXPECT_EQ(used_files(usage), c.used) << c.what;
        if (c.used.empty()) {
            EXPECT_EQ(usage.missing, std::vector<MissingPlugin>{c.missing}) << c.what;
            continue;
        }
        EXPECT_TRUE(usage.missing.empty()) << c.what;
        for (const auto& plugin : usage.plugins) {
            if (plugin.used()) {
                EXPECT_EQ(plugin.used_by, (std::vector<PluginUse>{{"song", 0, c.rule}})) << c.what;
            }
        }
    }
    // With the VST2 installed, Cubase loads it.
    std::vector<InstalledPlugin> with_vst2 = installed_here;
    with_vst2.push_back(installed(PluginFormat::Vst2, "Superior Drummer 3.dll"));
    PluginCache cache = library_cache;
    cache.files.push_back(cache_line("Superior_Drummer_3.dll", PluginFormat::Vst2,
                                     {cached("Superior Drummer 3 (Toontrack)", "1396978529")}));
    const auto usage = match_plugin_usage(
        {{"song", {foreign(cubase, vst2, "Superior Drummer 3", {}, "1396978529", {}, drummer_compat)}}},
        with_vst2, cache);
    EXPECT_EQ(used_files(usage), std::vector<std::string>{"Superior Drummer 3.dll"});
}

TEST(MatchPluginUsage, ProjectFromWindowsOpensOnLinuxAndMacOs)
{
    FxReference shell =
        vst("VST: CLA-76 Mono (Waves)", "C:\\VST\\WaveShell-VST 9.6_x64.dll<1303613859", "1303613859");
    shell.file_name = "WaveShell-VST 9.6_x64.dll";
    shell.shell_id = "1303613859";
    const std::vector<FxReference> windows_project = {
        vst("VST: ReaEQ (Cockos)", "reaeq.dll", "1919247729"),
        vst("VST3: Pro-Q 3 (FabFilter)", "FabFilter Pro-Q 3.vst3", "756089518", proq_guid),
        vst("VSTi: Serum (Xfer Records)", "Serum_x64.dll", "1483109208"),
        shell,
    };
    const struct {
        const char* system;
        std::vector<InstalledPlugin> installed;
        std::vector<std::string> used;
    } cases[] = {
        {"linux",
         {installed(PluginFormat::Vst2, "reaeq.vst.so"),
          installed(PluginFormat::Vst3, "FabFilter Pro-Q 3.vst3"),
          installed(PluginFormat::Vst2, "Serum_x64.so"),
          installed(PluginFormat::Vst2, "WaveShell-VST 9.6_x64.so")},
         {"reaeq.vst.so", "FabFilter Pro-Q 3.vst3", "Serum_x64.so", "WaveShell-VST 9.6_x64.so"}},
        {"macos",
         {installed(PluginFormat::Vst2, "ReaEQ.vst"), installed(PluginFormat::Vst3, "FabFilter Pro-Q 3.vst3"),
          installed(PluginFormat::Vst2, "serum_x64.vst.dylib"),
          installed(PluginFormat::Vst2, "WaveShell-VST 9.6_x64.vst")},
         {"ReaEQ.vst", "FabFilter Pro-Q 3.vst3", "serum_x64.vst.dylib", "WaveShell-VST 9.6_x64.vst"}},
    };
    for (const auto& c : cases) {
        const auto usage = match_plugin_usage({{"mix.rpp", windows_project}}, c.installed, PluginCache{});
        EXPECT_EQ(used_files(usage), c.used) << c.system;
        EXPECT_TRUE(usage.missing.empty()) << c.system;
    }
}

} // namespace
} // namespace vireloup
