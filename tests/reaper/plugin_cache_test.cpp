/*
 * Feeds Reaper's plug-in cache files, as text and as files in a folder, to the cache readers and
 * checks the records that come out. Text tests compare whole records and the lines that could not
 * be read, with their numbers. Folder tests write caches to a temporary folder of their own and
 * check order, names and errors. One more test reads real caches, when they are present, and
 * compares the totals with the counts stored beside them.
 */
#include "reaper/plugin_cache.hpp"
#include "reaper/plugin_cache_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vireloup {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds an expected record. An ID or GUID left out stays an empty optional, which is not the same
// as an empty string when records are compared.
CachedPlugin plugin(std::string name, std::optional<std::string> uid = {},
                    std::optional<std::string> guid = {}, bool instrument = false)
{
    CachedPlugin p;
    p.display_name = std::move(name);
    p.unique_id = std::move(uid);
    p.vst3_guid = std::move(guid);
    p.instrument = instrument;
    return p;
}

// A sub-plug-in carries its ID twice: the shell ID comes from the key after '<', the unique ID
// from the value after the time stamp.
CachedPlugin sub(std::string shell_id, std::string name, std::string uid, bool instrument = false)
{
    CachedPlugin p = plugin(std::move(name), std::move(uid), {}, instrument);
    p.shell_id = std::move(shell_id);
    return p;
}

// CLAP plug-ins are known by their text ID, so the numeric ID and the GUID stay empty.
CachedPlugin clap(std::string id, std::string name, bool instrument)
{
    CachedPlugin p = plugin(std::move(name), {}, {}, instrument);
    p.clap_id = std::move(id);
    return p;
}

struct LinesCase {
    // Printed when a case fails, since all the cases share one loop.
    const char* what;
    CacheKind kind;
    std::string text;
    std::vector<CachedFile> files;
};

TEST(CacheTextTest, LinesAndTheirRecords)
{
    // The upper-case form expected in the records, whichever case the cache line uses.
    const std::string guid = "72C4DB717A4D459AB97E51745D84B39D";
    // A VST line reads key=time stamp,ID{GUID,name, with the GUID part present for some VST3 files
    // and everything after the stamp optional. A closing !!!VSTi marks an instrument and is cut
    // from the name. The name runs to the end of the line, so commas and '=' inside it are kept.
    // Sub-plug-in lines join the record of their shell even when another file stands between them,
    // and a missing shell line still yields a shell record.
    const std::vector<LinesCase> cases{
        {"plain VST2",
         CacheKind::Vst,
         "[vstcache]\nreacomp.dll=0009BCE670FBD601,1919247213,ReaComp (Cockos)\n",
         {{"reacomp.dll", PluginFormat::Vst2, false, {plugin("ReaComp (Cockos)", "1919247213")}}}},
        {"VST3 with its class GUID (lower case made upper)",
         CacheKind::Vst,
         "[vstcache]\nFabFilter_Pro_Q_3.vst3=00380D69AB44D801,756089518{72c4db717a4d459ab97e51745d84b39d,"
         "Pro-Q 3 (FabFilter)\n",
         {{"FabFilter_Pro_Q_3.vst3",
           PluginFormat::Vst3,
           false,
           {plugin("Pro-Q 3 (FabFilter)", "756089518", guid)}}}},
        {"instrument, negative ID, commas and '=' in the name",
         CacheKind::Vst,
         "[vstcache]\nFreestyle.dll=00B4C3A99C31D201,-363264291,Free, style = (New Sonic Arts) "
         "(2->16ch)!!!VSTi\n",
         {{"Freestyle.dll",
           PluginFormat::Vst2,
           false,
           {plugin("Free, style = (New Sonic Arts) (2->16ch)", "-363264291", {}, true)}}}},
        {"no plug-in in the file",
         CacheKind::Vst,
         "[vstcache]\nKClip.dll=0070003983C2D201\n",
         {{"KClip.dll", PluginFormat::Vst2, false, {}}}},
        {"an ID but no name",
         CacheKind::Vst,
         "[vstcache]\nOdd.vst.so=0070003983C2D201,42\n",
         {{"Odd.vst.so", PluginFormat::Vst2, false, {plugin("", "42")}}}},
        {"a key holding '=': the one before the time stamp counts",
         CacheKind::Vst,
         "[vstcache]\nA=B.dll=0070003983C2D201,7,Eq=Sign (X)\n",
         {{"A=B.dll", PluginFormat::Vst2, false, {plugin("Eq=Sign (X)", "7")}}}},
        {"shell and its sub-plug-ins",
         CacheKind::Vst,
         "[vstcache]\nZebra2_x64_.vst3=005F379D0BA2D601,0,<SHELL>\n"
         "Zebra2_x64_.vst3<942782582=005F379D0BA2D601,942782582,Zebra2 (u-he)!!!VSTi\n"
         "other.dll=005F379D0BA2D601,1,Other (X)\n"
         "Zebra2_x64_.vst3<788168239=005F379D0BA2D601,788168239{" +
             guid + ",ZRev (u-he)\n",
         {{"Zebra2_x64_.vst3",
           PluginFormat::Vst3,
           true,
           {sub("942782582", "Zebra2 (u-he)", "942782582", true),
            [&] {
                // Built in a lambda because the helper for sub-plug-ins takes no GUID, and this
                // record needs both.
                CachedPlugin p = sub("788168239", "ZRev (u-he)", "788168239");
                p.vst3_guid = guid;
                return p;
            }()}},
          {"other.dll", PluginFormat::Vst2, false, {plugin("Other (X)", "1")}}}},
        {"a sub-plug-in line without its shell line",
         CacheKind::Vst,
         "[vstcache]\nWaves.dll<5=0024B2EEB1F3D401,5,L2 (Waves)\n",
         {{"Waves.dll", PluginFormat::Vst2, true, {sub("5", "L2 (Waves)", "5")}}}},
        {"CR LF and a Latin-1 name",
         CacheKind::Vst,
         "[vstcache]\r\nMinimogue.dll=00FE6E56E749CD01,909457712,Minimogue (gunnar ekorn\xe5s)!!!VSTi\r\n",
         {{"Minimogue.dll",
           PluginFormat::Vst2,
           false,
           {plugin("Minimogue (gunnar ekorn\xc3\xa5s)", "909457712", {}, true)}}}},
        {"CLAP sections",
         CacheKind::Clap,
         "[Surge_XT.clap]\n_=00D5DF7A1D6DD901\norg.surge-synth-team.surge-xt=1|Surge XT (Surge Synth Team)\n"
         "org.surge-synth-team.surge-xt-fx=0|Surge XT Effects (Surge Synth Team)\n\n[Broken.clap]\n"
         "_=00D5DF7A1D6DD901\n",
         {{"Surge_XT.clap",
           PluginFormat::Clap,
           false,
           {clap("org.surge-synth-team.surge-xt", "Surge XT (Surge Synth Team)", true),
            clap("org.surge-synth-team.surge-xt-fx", "Surge XT Effects (Surge Synth Team)", false)}},
          {"Broken.clap", PluginFormat::Clap, false, {}}}},
        {"Audio Units",
         CacheKind::Au,
         "[auplugins]\nApple: AUDelay=<!inst>\nApple: DLSMusicDevice=<inst>\nStudioLinkOnAir "
         "(ITSR)=<!inst>\n",
         {{"Apple: AUDelay", PluginFormat::Au, false, {plugin("AUDelay (Apple)")}},
          {"Apple: DLSMusicDevice",
           PluginFormat::Au,
           false,
           {plugin("DLSMusicDevice (Apple)", {}, {}, true)}},
          {"StudioLinkOnAir (ITSR)", PluginFormat::Au, false, {plugin("StudioLinkOnAir (ITSR)")}}}},
    };
    for (const LinesCase& test : cases) {
        const CacheText parsed = parse_cache(test.kind, test.text);
        EXPECT_EQ(parsed.files, test.files) << test.what;
        // A case passes only if no line was left over, so a record that comes out right beside an
        // ignored line still fails.
        EXPECT_THAT(parsed.unread, IsEmpty()) << test.what;
    }
}

TEST(CacheTextTest, LinesOfNoKnownFormAreListed)
{
    // The bad lines differ from good ones in one point each: a stamp of 12 digits instead of 16, a
    // letter in the ID, a GUID that is too short. Blank lines and section headers are not
    // reported, but they count towards the line numbers.
    const CacheText vst = parse_vst_cache("stray line before any section\n"
                                          "[vstcache]\n"
                                          "short.dll=0070003983C2\n"
                                          "badid.dll=0070003983C2D201,12x,Name\n"
                                          "badguid.vst3=0070003983C2D201,12{ABC,Name\n"
                                          "good.dll=0070003983C2D201\n"
                                          "\n"
                                          "[xvst3_compat]\n"
                                          "56535450726F513370726F2D71203300=FabFilter_Pro_Q_3.vst3\n"
                                          "no equals sign here\n"
                                          "[something_else]\n"
                                          "a=b\n");
    EXPECT_THAT(
        vst.unread,
        ElementsAre(std::pair<std::size_t, std::string>{1, "stray line before any section"},
                    std::pair<std::size_t, std::string>{3, "short.dll=0070003983C2"},
                    std::pair<std::size_t, std::string>{4, "badid.dll=0070003983C2D201,12x,Name"},
                    std::pair<std::size_t, std::string>{5, "badguid.vst3=0070003983C2D201,12{ABC,Name"},
                    std::pair<std::size_t, std::string>{10, "no equals sign here"},
                    std::pair<std::size_t, std::string>{12, "a=b"}));
    // Only good.dll yields a record; a line that fails to parse leaves no half-filled file behind.
    EXPECT_EQ(vst.files.size(), 1U);
    EXPECT_THAT(vst.vst3_compat,
                ElementsAre(Vst3Compat{"56535450726F513370726F2D71203300", "FabFilter_Pro_Q_3.vst3"}));

    // The four unread lines are the one before the section, the stamp that is not hex, the flag
    // that is not a digit and the entry without a '|'. The section header is the fifth line and is
    // read.
    const CacheText clap =
        parse_clap_cache("x.id=1|Before any section\n[A.clap]\n_=nothex\nid=one|Name\nid=1\n");
    EXPECT_EQ(clap.unread.size(), 4U);
    // Both lines below the header fail: one has an unknown tag in place of <inst> or <!inst>, the
    // other has no '='.
    const CacheText au = parse_au_cache("[auplugins]\nApple: X=<maybe>\nno sign\n");
    EXPECT_EQ(au.unread.size(), 2U);
}

TEST(CacheTextTest, KindsOfCacheFiles)
{
    // The kind follows from the start of the name, and the name must end in .ini. What stands
    // between, such as 64 or _arm64, makes no difference.
    EXPECT_EQ(cache_kind_of("reaper-vstplugins64.ini"), CacheKind::Vst);
    EXPECT_EQ(cache_kind_of("reaper-vstplugins_arm64.ini"), CacheKind::Vst);
    EXPECT_EQ(cache_kind_of("reaper-clap-linux-x86_64.ini"), CacheKind::Clap);
    EXPECT_EQ(cache_kind_of("reaper-auplugins64-bc.ini"), CacheKind::Au);
    EXPECT_EQ(cache_kind_of("reaper.ini"), std::nullopt);
    EXPECT_EQ(cache_kind_of("reaper-vstplugins64.ini.bak"), std::nullopt);
    EXPECT_EQ(cache_kind_of("reaper-fxfolders.ini"), std::nullopt);
}

TEST(CacheKeyTest, EverythingButLettersDigitsAndDotsBecomesAnUnderscore)
{
    // Mangling turns a file name into the form the cache uses as its key, as in the FabFilter and
    // Zebra2 lines above. Different names can end up as the same key, since a blank, a hyphen and
    // a bracket all become '_'.
    EXPECT_EQ(mangle_cache_key("FabFilter Pro-Q 3.vst3"), "FabFilter_Pro_Q_3.vst3");
    EXPECT_EQ(mangle_cache_key("WaveShell-VST3 9.6_x64.vst3"), "WaveShell_VST3_9.6_x64.vst3");
    EXPECT_EQ(mangle_cache_key("Zebra2(x64).vst3"), "Zebra2_x64_.vst3");
    EXPECT_EQ(mangle_cache_key("Ümlaut.dll"), "__mlaut.dll"); // one '_' per byte
    EXPECT_EQ(mangle_cache_key(""), "");
}

// The real caches of the shared libraries: every line read, and as many
// cached files and Audio Units as their ground truth counts.
TEST(RealCacheTest, EveryLineOfTheRealCachesIsRead)
{
    // The folder comes from a macro that the build has to define. A checkout without the libraries
    // skips the test.
    const fs::path libraries = fs::path(VIRELOUP_REALWORLD_DIR) / "libraries";
    if (!fs::is_directory(libraries)) {
        GTEST_SKIP() << "no real-world libraries at " << libraries;
    }
    int read = 0;
    for (const fs::directory_entry& library : fs::directory_iterator(libraries)) {
        const auto reading = read_cache_files((library.path() / "reaper").string());
        // Stops the test here on failure, because the lines below dereference the result.
        ASSERT_TRUE(reading) << reading.error();
        EXPECT_THAT(reading->unread_lines, IsEmpty()) << library.path();
        const PluginCache* cache = &reading->cache;
        const nlohmann::json truth = nlohmann::json::parse(std::ifstream(library.path() / "library.json"));
        const auto au = std::ranges::count(cache->files, PluginFormat::Au, &CachedFile::format);
        // The entry count covers files of all kinds, Audio Units included; the next check counts
        // those on their own.
        EXPECT_EQ(cache->files.size(), truth["counts"]["entries"].get<std::size_t>()) << library.path();
        EXPECT_EQ(au, truth["counts"]["au_entries"].get<long>()) << library.path();
        ++read;
    }
    // Guards against a loop that passes because it saw too few libraries. Adding or removing one
    // means changing this number.
    EXPECT_EQ(read, 10);
}

// Gives each test an empty folder to write caches into. The test's name is part of the path, so
// two tests of this fixture do not share one, and the folder goes away with the fixture even after
// a failed assertion.
class CacheFolderTest : public ::testing::Test {
protected:
    CacheFolderTest()
    {
        folder = fs::temp_directory_path() /
                 ("vireloup-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~CacheFolderTest() override { fs::remove_all(folder); }
    void write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a reader opens it.
        std::ofstream(folder / name) << text;
    }

    fs::path folder;
};

TEST_F(CacheFolderTest, ReadsEveryCacheFileOfTheFolderInKindOrder)
{
    // Written with Audio Units first and VST last, the reverse of the order expected below, so
    // creation order cannot make the test pass by chance.
    write("reaper-auplugins64.ini", "[auplugins]\nApple: AUDelay=<!inst>\n");
    write("reaper-clap-linux-x86_64.ini", "[Surge_XT.clap]\n_=00D5DF7A1D6DD901\nsurge=1|Surge XT (Surge)\n");
    write("reaper-vstplugins64.ini",
          "[vstcache]\nreaeq.vst.so=00A1396A84B7DC01,1919247729,ReaEQ (Cockos)\nstray\n");
    write("reaper-vstplugins.ini", "[vstcache]\nold.dll=00A1396A84B7DC01\n");
    // Neither this file, which is no plug-in cache, nor the directory below with a cache-like name
    // may show up among the files read.
    write("reaper.ini", "[REAPER]\nlastproject=x\n");
    fs::create_directory(folder / "reaper-vstplugins-folder.ini");

    const auto reading = read_cache_files(folder.string());
    ASSERT_TRUE(reading) << reading.error();
    const PluginCache* cache = &reading->cache;
    std::vector<std::string> keys;
    for (const CachedFile& file : cache->files) {
        keys.push_back(file.key);
    }
    // VST comes first, then CLAP, then Audio Units. Within a kind the file name decides: '.' sorts
    // before '6', so reaper-vstplugins.ini precedes reaper-vstplugins64.ini.
    EXPECT_THAT(keys, ElementsAre("old.dll", "reaeq.vst.so", "Surge_XT.clap", "Apple: AUDelay"));
    EXPECT_THAT(cache->read_files, ElementsAre((folder / "reaper-vstplugins.ini").string(),
                                               (folder / "reaper-vstplugins64.ini").string(),
                                               (folder / "reaper-clap-linux-x86_64.ini").string(),
                                               (folder / "reaper-auplugins64.ini").string()));
    // An unread line is given as file name, line number and text. Its file still counts as read
    // and keeps its other records.
    EXPECT_THAT(reading->unread_lines, ElementsAre("reaper-vstplugins64.ini:3: stray"));
}

TEST_F(CacheFolderTest, AFolderWithoutCachesIsAnEmptyCacheAndAMissingOneAFailure)
{
    // This function returns the cache directly, without the list of unread lines that
    // read_cache_files adds.
    const auto empty = read_plugin_cache(folder.string());
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_THAT(empty->files, IsEmpty());
    EXPECT_THAT(empty->read_files, IsEmpty());

    const auto missing = read_plugin_cache((folder / "missing").string());
    ASSERT_FALSE(missing);
    // The message has to name the folder, so that a user can tell which path was wrong.
    EXPECT_THAT(missing.error(), ::testing::HasSubstr((folder / "missing").string()));
}

// A cache file that cannot be read (here one of 3 GB, far beyond any real
// cache) is named; the others are read all the same.
TEST_F(CacheFolderTest, AFileThatCannotBeReadIsNamedAndTheOthersKept)
{
    // Created empty first, because resize_file works on an existing file.
    write("reaper-vstplugins64.ini", "");
    // Growing the file this way writes no data, so a file system with sparse files spends hardly
    // any disk space on it. The shift needs the wide type: 3 << 30 is 3221225472, more than a
    // 32-bit int can hold.
    fs::resize_file(folder / "reaper-vstplugins64.ini", std::uintmax_t{3} << 30);
    write("reaper-clap-linux-x86_64.ini", "[Surge_XT.clap]\n_=00D5DF7A1D6DD901\nsurge=1|Surge XT (Surge)\n");
    write("reaper-auplugins64.ini", "[auplugins]\nApple: AUDelay=<!inst>\n");

    const auto reading = read_cache_files(folder.string());
    // One unreadable file does not make the whole reading fail; the problem is reported inside the
    // cache instead.
    ASSERT_TRUE(reading) << reading.error();
    const PluginCache& cache = reading->cache;
    std::vector<std::string> keys;
    for (const CachedFile& file : cache.files) {
        keys.push_back(file.key);
    }
    EXPECT_THAT(keys, ElementsAre("Surge_XT.clap", "Apple: AUDelay"));
    EXPECT_THAT(cache.read_files, ElementsAre((folder / "reaper-clap-linux-x86_64.ini").string(),
                                              (folder / "reaper-auplugins64.ini").string()));
    // The entry joins the full path and the system's reason with a colon. The same path must be
    // absent from the files read, which the check above covers.
    EXPECT_THAT(cache.unread_files,
                ElementsAre((folder / "reaper-vstplugins64.ini").string() + ": File too large"));
}

} // namespace
} // namespace vireloup
