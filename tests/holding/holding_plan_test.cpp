// The pure parts: where an entry goes, the journal's text, the hash.
#include "compare/usage_file.hpp"
#include "holding/held_path.hpp"
#include "holding/journal.hpp"
#include "holding/sha256.hpp"
#include "holding/usage_rows.hpp"

#include <gtest/gtest.h>

namespace vireloup {
namespace {

TEST(HeldPath, EachSystemsAbsolutePathsBecomeRelative)
{
    struct Case {
        Platform platform;
        const char* original;
        const char* held; // nullptr: refused
    };
    for (const Case& c : {
             Case{Platform::Linux, "/usr/lib/vst/a.so", "usr/lib/vst/a.so"},
             Case{Platform::Linux, "//usr/./lib//vst/a.so/", "usr/lib/vst/a.so"},
             Case{Platform::Linux, "/a.so", "a.so"},
             Case{Platform::Linux, "/usr/lib/C:\\x.dll", "usr/lib/C:\\x.dll"},
             Case{Platform::MacOS, "/Library/Audio/Plug-Ins/VST3/A.vst3",
                  "Library/Audio/Plug-Ins/VST3/A.vst3"},
             Case{Platform::Windows, "C:\\Program Files\\VST\\a.dll", "C/Program Files/VST/a.dll"},
             Case{Platform::Windows, "d:/VST/a.dll", "D/VST/a.dll"},
             Case{Platform::Windows, "\\\\nas\\audio\\VST\\a.dll", "UNC/nas/audio/VST/a.dll"},
             Case{Platform::Windows, "\\\\?\\C:\\VST\\a.dll", "C/VST/a.dll"},
             Case{Platform::Windows, "\\\\?\\UNC\\nas\\audio\\a.dll", "UNC/nas/audio/a.dll"},
             Case{Platform::Linux, "usr/lib/a.so", nullptr},
             Case{Platform::Linux, "/", nullptr},
             Case{Platform::Linux, "", nullptr},
             Case{Platform::Linux, "/usr/../etc/a.so", nullptr},
             Case{Platform::Linux, "/vireloup-holding.json", nullptr},
             Case{Platform::Linux, "/vireloup-holding.log", nullptr},
             Case{Platform::Linux, "/.vireloup-123.tmp", nullptr},
             Case{Platform::Linux, "/x/a.so.vireloup-partial", nullptr},
             Case{Platform::Windows, "C:x.dll", nullptr},
             Case{Platform::Windows, "C:\\", nullptr},
             Case{Platform::Windows, "\\VST\\a.dll", nullptr},
             Case{Platform::Windows, "\\\\nas\\audio", nullptr},
             Case{Platform::Windows, "C:\\VST\\..\\a.dll", nullptr},
         }) {
        SCOPED_TRACE(c.original);
        const auto held = held_relative_path(c.original, c.platform);
        if (c.held == nullptr) {
            ASSERT_FALSE(held) << *held;
            EXPECT_NE(held.error().find("no place in a holding folder"), std::string::npos);
        } else {
            ASSERT_TRUE(held) << held.error();
            EXPECT_EQ(*held, c.held);
        }
    }
    // A NUL inside the text, not only at its end.
    EXPECT_FALSE(held_relative_path(std::string_view("/x/a\0b.so", 9), Platform::Linux));
}

TEST(HeldPath, WithinComparesWholeComponents)
{
    EXPECT_TRUE(path_is_within("/a/b", "/a"));
    EXPECT_TRUE(path_is_within("/a/b", "/a/"));
    EXPECT_TRUE(path_is_within("/a", "/a"));
    EXPECT_TRUE(path_is_within("/a", "/"));
    EXPECT_FALSE(path_is_within("/ab", "/a"));
    EXPECT_FALSE(path_is_within("/a", "/a/b"));
}

TEST(HeldPath, WindowsFormsAsTheSystemReadsThem)
{
    constexpr Platform windows = Platform::Windows;
    EXPECT_TRUE(path_is_within("C:\\VST\\a.dll", "C:\\VST", windows));
    EXPECT_TRUE(path_is_within("c:/vst/A.dll", "C:\\VST\\", windows)); // both slashes, no case
    EXPECT_TRUE(path_is_within("C:\\VST", "C:\\", windows));
    EXPECT_FALSE(path_is_within("C:\\VSTi\\a.dll", "C:\\VST", windows));
    EXPECT_FALSE(path_is_within("c:/vst/A.dll", "C:\\VST", Platform::Linux));
    EXPECT_EQ(held_location("D:\\Held", "C/VST/a.dll", windows), "D:\\Held\\C\\VST\\a.dll");
    EXPECT_EQ(held_location("/mnt/held", "usr/lib/a.so", Platform::Linux), "/mnt/held/usr/lib/a.so");
    EXPECT_EQ(parent_path("C:\\VST\\a.dll", windows), "C:\\VST");
    EXPECT_EQ(parent_path("C:\\a.dll", windows), "C:\\");
    EXPECT_EQ(parent_path("D:/Held/C/a.dll", windows), "D:/Held/C");
    EXPECT_EQ(parent_path("/usr/a.so", Platform::Linux), "/usr");
    EXPECT_EQ(parent_path("/a.so", Platform::Linux), "/");
    EXPECT_EQ(parent_path("a\\b", Platform::Linux), "/");
}

TEST(HeldPath, AnotherSystemsOriginalsAreNamedAsSuch)
{
    struct Case {
        const char* original;
        Platform platform;
        const char* written_on; // nullptr: the platform's own form
    };
    for (const Case& c : {
             Case{"C:\\VST\\a.dll", Platform::Windows, nullptr},
             Case{"\\\\nas\\audio\\a.dll", Platform::Windows, nullptr},
             Case{"/usr/lib/vst/a.so", Platform::Windows, "Linux or macOS"},
             Case{"/usr/lib/vst/a.so", Platform::Linux, nullptr},
             Case{"/Library/Audio/a.vst3", Platform::MacOS, nullptr},
             Case{"C:\\VST\\a.dll", Platform::Linux, "Windows"},
             Case{"c:/VST/a.dll", Platform::MacOS, "Windows"},
             Case{"\\\\nas\\audio\\a.dll", Platform::Linux, "Windows"},
         }) {
        SCOPED_TRACE(c.original);
        const auto foreign = foreign_original(c.original, c.platform);
        if (c.written_on == nullptr) {
            EXPECT_FALSE(foreign) << *foreign;
        } else {
            ASSERT_TRUE(foreign);
            EXPECT_NE(foreign->find(std::string("written on ") + c.written_on), std::string::npos)
                << *foreign;
        }
    }
}

JournalRecord record(std::string original, MoveDirection direction, MoveStage stage, MoveMethod method)
{
    JournalRecord r;
    r.held = original.substr(1);
    r.original = std::move(original);
    r.bytes = 18'446'744'073'709'551'615ULL;
    r.hash = std::string(64, 'a');
    r.held_at = "2026-12-16T18:10:03Z";
    r.direction = direction;
    r.stage = stage;
    r.method = method;
    return r;
}

TEST(Journal, EveryStateReadsBackAsWrittenBytesExact)
{
    Journal journal;
    journal.put(record("/p/a.so", MoveDirection::hold, MoveStage::settled, MoveMethod::rename));
    // A Latin-1 name, and one that holds the escape's own look as text.
    journal.put(record("/p/Caf\xE9.clap", MoveDirection::hold, MoveStage::settled, MoveMethod::rename));
    journal.put(record("/p/Caf\xE8.clap", MoveDirection::hold, MoveStage::settled, MoveMethod::rename));
    journal.put(record("/p/u0000E9.clap", MoveDirection::hold, MoveStage::settled, MoveMethod::rename));
    int n = 0;
    for (const MoveDirection direction : {MoveDirection::hold, MoveDirection::restore}) {
        for (const MoveStage stage :
             {MoveStage::planned, MoveStage::copying, MoveStage::verified, MoveStage::copied,
              MoveStage::removing, MoveStage::refilling, MoveStage::dropping, MoveStage::source_removed}) {
            JournalRecord r = record("/p/\xC3\xA9t\xC3\xA9 " + std::to_string(n++) + ".vst3", direction,
                                     stage, MoveMethod::copy);
            r.identity = EntryIdentity{18'446'744'073'709'551'615ULL, 7, 8, -9, EntryIdentity::Kind::folder};
            r.stamp = std::string(64, 'b');
            r.first_version = n % 2 == 0;
            journal.put(std::move(r));
        }
    }
    const std::string text = journal_text(journal);
    EXPECT_NE(text.find("\"state\":\"held\""), std::string::npos);
    EXPECT_NE(text.find("\"state\":\"restore-source-removed\""), std::string::npos);
    EXPECT_NE(text.find("Caf\\u0000E9.clap"), std::string::npos);
    const auto read = parse_journal(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, journal);
    ASSERT_NE(read->find("/p/Caf\xE9.clap"), nullptr);
    EXPECT_EQ(read->find("/p/Caf\xE9.clap")->held, "p/Caf\xE9.clap");
    EXPECT_EQ(read->size(), 20U);
}

TEST(Journal, TheLogReplaysOverTheSnapshotAndACutLastLineIsNotDone)
{
    Journal journal;
    journal.put(record("/p/a.so", MoveDirection::hold, MoveStage::settled, MoveMethod::rename));
    JournalRecord b = record("/p/b.clap", MoveDirection::hold, MoveStage::planned, MoveMethod::copy);
    std::string log = journal_line(b) + "\n";
    b.stage = MoveStage::copying;
    log += journal_line(b) + "\n" + erase_line("/p/a.so") + "\n";
    b.stage = MoveStage::verified;
    const std::string cut = journal_line(b);
    ASSERT_TRUE(replay_log(log + cut.substr(0, cut.size() / 2), journal));
    ASSERT_EQ(journal.size(), 1U);
    EXPECT_EQ(journal.find("/p/b.clap")->stage, MoveStage::copying);
    EXPECT_EQ(journal.find("/p/a.so"), nullptr);
    for (const std::string& bad : {std::string("{}\n"), std::string("x\n"), std::string("{\"erase\": 5}\n"),
                                   std::string("[1]\n"), cut.substr(0, 20) + "\n"}) {
        SCOPED_TRACE(bad);
        Journal other;
        EXPECT_FALSE(replay_log(bad, other));
    }
}

TEST(Journal, TheFirstVersionsJournalReadsWithItsMeanings)
{
    const std::string text = R"({
  "vireloup_holding_folder": 1,
  "entries": [
    {"original": "/p/a.so", "held": "p/a.so", "bytes": 1, "hash": "h", "held_at": "t", "state": "hold-copied",
     "method": "copy"},
    {"original": "/p/b.so", "held": "p/b.so", "bytes": 1, "hash": "h", "held_at": "t", "state": "held",
     "method": "rename"}
  ]
})";
    const auto read = parse_journal(text);
    ASSERT_TRUE(read) << read.error();
    // Its "copied" said the source may be partly removed already.
    EXPECT_EQ(read->find("/p/a.so")->stage, MoveStage::removing);
    EXPECT_TRUE(read->find("/p/a.so")->first_version);
    EXPECT_FALSE(read->find("/p/b.so")->identity);
    // Stages it never wrote are damage there.
    std::string newer = text;
    newer.replace(newer.find("hold-copied"), 11, "hold-verified");
    EXPECT_FALSE(parse_journal(newer));
}

TEST(Journal, DamageIsNamedNotGuessedAround)
{
    const std::string good_entry = R"({"original": "/p/a.so", "held": "p/a.so", "bytes": 1, "hash": "h",
        "held_at": "t", "state": "held", "method": "rename"})";
    const auto document = [](const std::string& entries) {
        return R"({"vireloup_holding_folder": 1, "entries": [)" + entries + "]}";
    };
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string entry = good_entry;
        entry.replace(entry.find(from), from.size(), to);
        return document(entry);
    };
    Journal one;
    one.put(record("/p/a.so", MoveDirection::hold, MoveStage::settled, MoveMethod::rename));
    const std::string written = journal_text(one);
    ASSERT_TRUE(parse_journal(document(good_entry)));
    ASSERT_TRUE(parse_journal(written));
    struct Case {
        std::string text;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {"", "empty"},
             {"\xEF\xBB\xBF" + document(""), "byte-order mark"},
             {"[]", "no JSON object"},
             {R"({"entries": []})", "not one this version"},
             {R"({"vireloup_holding_folder": 1})", "no list of entries"},
             {R"({"vireloup_holding_folder": 3, "entries": []})", "not one this version"},
             {document("3"), "no object"},
             {with("\"bytes\": 1", "\"bytes\": -1"), "without its"},
             {with("\"hash\": \"h\",", ""), "without its"},
             {with("\"held\"", "\"held\": 5, \"x\""), "without its"},
             {with("\"state\": \"held\"", "\"state\": \"gone\""), "unknown state"},
             {with("\"method\": \"rename\"", "\"method\": \"move\""), "unknown method"},
             {with("\"/p/a.so\"", "\"/p/a\\u0000Zx.so\""), "broken escape"},
             {document(good_entry + "," + good_entry), "two entries for /p/a.so"},
             {written.substr(0, written.size() - 3), "cut short"},
             {written.substr(0, written.find('\n') + 1) + "{}\n]}\n", "without its"},
         }) {
        SCOPED_TRACE(c.text);
        const auto read = parse_journal(c.text);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
    }
}

// A record that reads well but is not one this program writes is left alone
// by the folder: these say why.
TEST(Journal, RecordsThatAreNotOursAreNamed)
{
    struct Case {
        const char* original;
        const char* held;
        const char* says; // nullptr: none
    };
    for (const Case& c : std::vector<Case>{
             {"/p/a.so", "p/a.so", nullptr},
             {"/p/Synth.vst3", "p/Synth.vst3", nullptr},
             {"/etc", "etc", "names no plug-in entry"},
             {"/home/user/Documents", "home/user/Documents", "names no plug-in entry"},
             {"p/a.so", "p/a.so", "not an absolute path"},
             {"/p/../etc/a.so", "etc/a.so", "\"..\""},
             {"/p/a.so", "../etc/passwd", "not the one its original gives"},
             {"/p/a.so", "p/b.so", "not the one its original gives"},
             {"/p/a.so", "/p/a.so", "not the one its original gives"},
             {"/vireloup-holding.json", "vireloup-holding.json", "keeps for itself"},
             {"/vireloup-holding.log", "vireloup-holding.log", "keeps for itself"},
             {"/", "", "a root"},
         }) {
        SCOPED_TRACE(c.original);
        JournalRecord r = record("/p/a.so", MoveDirection::hold, MoveStage::settled, MoveMethod::rename);
        r.original = c.original;
        r.held = c.held;
        const auto problem = record_problem(r, Platform::Linux);
        if (c.says == nullptr) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        }
    }
}

TEST(Sha256, KnownDigestsFedInAnyPieces)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    for (const Case& c : std::vector<Case>{
             {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
             {std::string(1'000'000, 'a'),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
             {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
         }) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{100'000}}) {
            SCOPED_TRACE(std::to_string(c.text.size()) + " bytes in pieces of " + std::to_string(piece));
            Sha256 hash;
            for (std::size_t at = 0; at < c.text.size(); at += piece) {
                hash.add(std::string_view(c.text).substr(at, piece));
            }
            EXPECT_EQ(hash.hex_digest(), c.digest);
        }
    }
}

} // namespace
} // namespace vireloup

namespace vireloup {
namespace {

TEST(UsageRows, UnusedRowsOfAFilesModeUsageFile)
{
    const auto rows = read_usage_rows(R"({
      "plugins": [
        {"name": "A", "format": "vst3", "file": "A.vst3", "path": "/p/A.vst3", "used": false, "used_by": [], "size": 3},
        {"name": "B", "format": "clap", "file": "B.clap", "path": "/p/B.clap", "used": true, "used_by": []},
        {"name": "C", "format": "vst2", "file": "C.dll", "path": "/q/C.dll", "used": false, "used_by": []}
      ],
      "installed_elsewhere": [{"description": "VST: ReaEQ", "file": "reaeq.dll", "cache_key": "reaeq.dll"}],
      "missing": [{"description": "VST: Gone", "file": "gone.dll"}]
    })");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->unused, (std::vector<std::string>{"/p/A.vst3", "/q/C.dll"}));
    EXPECT_EQ(rows->all, (std::vector<std::string>{"/p/A.vst3", "/p/B.clap", "/q/C.dll"}));
    for (const char* bad :
         {"[]", "{\"plugins\": {}}", "{\"plugins\": [{\"path\": \"/p/A\", \"used\": \"no\"}]}",
          "{\"plugins\": [{\"path\": \"\", \"used\": false}]}", "{\"plugins\": [{\"used\": false}]}",
          "{\"plugins\": [5]}", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(read_usage_rows(bad));
    }
}

// What the usage writer writes, the reader reads: the two stay in step.
TEST(UsageRows, ReadsWhatTheUsageWriterWrites)
{
    PluginUsage usage;
    usage.plugins.push_back({InstalledPlugin{PluginFormat::Clap, "Echo.clap", "/p/Echo.clap", {}, {}}, {}});
    usage.plugins.push_back(
        {InstalledPlugin{PluginFormat::Vst3, "Synth.vst3", "/p/Synth.vst3", {}, {}}, {{"/s/a.rpp", 3}}});
    const auto rows = read_usage_rows(usage_json_text(usage));
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->unused, std::vector<std::string>{"/p/Echo.clap"});
    EXPECT_EQ(rows->all.size(), 2U);
}

} // namespace
} // namespace vireloup
