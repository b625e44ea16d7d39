/*
 * Checks how the opening lines of plug-in instances in project text become FxReference records. A
 * table pairs single lines with the full record expected and is run twice: each line alone, then
 * all of them joined into one text, through both the visitor and the function that returns a
 * vector. A second test feeds a nested project and compares only position, tag and bypass state.
 * The rest covers texts without instances and reading from disk, where decoding comes before lines
 * are counted. PrintTo stands outside the unnamed namespace so that GoogleTest can find it by
 * argument-dependent lookup when a comparison fails.
 */
#include "project/fx_references.hpp"
#include "project/read_fx_references.hpp"

#include "common/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

// The expected records name only the members they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vireloup {

// Readable failures: every member that is set.
void PrintTo(const FxReference& r, std::ostream* out)
{
    *out << "{line " << r.line << ", " << r.tag;
    // Skips members that are not set. One that is set but empty still prints, as a pair of quotes,
    // so the two cases can be told apart in a failure message.
    const auto member = [out](const char* name, const std::optional<std::string>& value) {
        if (value) {
            *out << ", " << name << " \"" << *value << '"';
        }
    };
    // The printed names are those of the members, so a failure can be held directly against the
    // designated initializers in the table.
    member("description", r.description);
    member("label", r.label);
    member("name", r.name);
    member("vendor", r.vendor);
    member("channels", r.channels);
    member("file", r.file);
    member("file_name", r.file_name);
    member("shell_id", r.shell_id);
    member("unique_id", r.unique_id);
    member("vst2_id", r.vst2_id);
    member("vst3_guid", r.vst3_guid);
    member("clap_id", r.clap_id);
    member("lv2_uri", r.lv2_uri);
    member("au_codes", r.au_codes);
    member("js_path", r.js_path);
    *out << (r.bypassed ? ", bypassed" : "") << (r.offline ? ", offline" : "") << '}';
}

namespace {

// One opening line, without indentation or line break, and the record it must give. The line
// number expected is 1, that of the line standing alone; the joined run replaces it.
struct LineCase {
    std::string line;
    FxReference expected;
};

// Opening lines of the shared corpus and of real users' projects and
// templates; the ones marked "made from" change a real line where no
// project at hand shows the case.
TEST(FxReferences, ReadsRealOpeningLines)
{
    // Members an entry does not name keep their defaults, so an entry also states what the line
    // must not yield. The description keeps the whole first token without its quotes, and label,
    // name, vendor and channels are taken out of it: "VSTi: Kontakt 4 (x86) (Native Instruments
    // GmbH) (8 out)" gives "VSTi", "Kontakt 4", "Native Instruments GmbH" and "8 out", while
    // "(x86)" stays in the description alone. After the unique ID, digits in angle brackets are
    // expected as the VST2 ID and digits in braces as the VST3 GUID. For a shell, file keeps the
    // '<' and number at its end, file_name loses them together with the folders.
    const std::vector<LineCase> cases = {
        // VST3: quoted file, class GUID; a channel tag after the vendor.
        {R"x(<VST "VST3i: Superior Drummer 3 (Toontrack) (32 out)" "Superior Drummer 3.vst3" 0 "" 1826104644{565354534433617375706572696F7220} "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VST3i: Superior Drummer 3 (Toontrack) (32 out)",
          .label = "VST3i",
          .name = "Superior Drummer 3",
          .vendor = "Toontrack",
          .channels = "32 out",
          .file = "Superior Drummer 3.vst3",
          .file_name = "Superior Drummer 3.vst3",
          .unique_id = "1826104644",
          .vst3_guid = "565354534433617375706572696F7220"}},
        // VST2: bare file, 16-byte ID; an architecture tag before the vendor.
        {R"x(<VST "VSTi: Massive (x86_64) (Native Instruments GmbH)" Massive.vst 0 "" 1315523937<5653544E694D616D6173736976657838> "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VSTi: Massive (x86_64) (Native Instruments GmbH)",
          .label = "VSTi",
          .name = "Massive",
          .vendor = "Native Instruments GmbH",
          .file = "Massive.vst",
          .file_name = "Massive.vst",
          .unique_id = "1315523937",
          .vst2_id = "5653544E694D616D6173736976657838"}},
        {R"x(<VST "VSTi: Kontakt 4 (x86) (Native Instruments GmbH) (8 out)" "Kontakt 4 8out.dll" 0 "" 1315531573<5653544E696B356B6F6E74616B743478> "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VSTi: Kontakt 4 (x86) (Native Instruments GmbH) (8 out)",
          .label = "VSTi",
          .name = "Kontakt 4",
          .vendor = "Native Instruments GmbH",
          .channels = "8 out",
          .file = "Kontakt 4 8out.dll",
          .file_name = "Kontakt 4 8out.dll",
          .unique_id = "1315531573",
          .vst2_id = "5653544E696B356B6F6E74616B743478"}},
        // Colons after the label stay in the vendor.
        {R"x(<VST "VST: Spat Revolution - Send (Flux:: - IRCAM) (64ch)" SpatRevolution-Send-x64.vst 0 "" 1716728403<5653546653325373706174207265766F> "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VST: Spat Revolution - Send (Flux:: - IRCAM) (64ch)",
          .label = "VST",
          .name = "Spat Revolution - Send",
          .vendor = "Flux:: - IRCAM",
          .channels = "64ch",
          .file = "SpatRevolution-Send-x64.vst",
          .file_name = "SpatRevolution-Send-x64.vst",
          .unique_id = "1716728403",
          .vst2_id = "5653546653325373706174207265766F"}},
        // No vendor, and an old line without an ID.
        {R"x(<VST "VST: ReaDelay" readelay.dll 0 "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VST: ReaDelay",
          .label = "VST",
          .name = "ReaDelay",
          .file = "readelay.dll",
          .file_name = "readelay.dll"}},
        {R"x(<VST "VST: ReaComp (Cockos)" reacomp.dll 0 "" 1919247213)x",
         {.line = 1,
          .tag = "VST",
          .description = "VST: ReaComp (Cockos)",
          .label = "VST",
          .name = "ReaComp",
          .vendor = "Cockos",
          .file = "reacomp.dll",
          .file_name = "reacomp.dll",
          .unique_id = "1919247213"}},
        // Made from a real line: a path in the file field, written as is.
        {R"x(<VST "VST: ReaComp (Cockos)" "C:\Program Files\REAPER (x64)\Plugins\FX\reacomp.dll" 0 "" 1919247213<5653547265636D726561636F6D700000> "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VST: ReaComp (Cockos)",
          .label = "VST",
          .name = "ReaComp",
          .vendor = "Cockos",
          .file = R"x(C:\Program Files\REAPER (x64)\Plugins\FX\reacomp.dll)x",
          .file_name = "reacomp.dll",
          .unique_id = "1919247213",
          .vst2_id = "5653547265636D726561636F6D700000"}},
        // Made from a real line: a shell's sub-plug-in, a POSIX path.
        {R"x(<VST "VST: L1 limiter Mono (Waves)" "/opt/Waves/WaveShell-VST 9.6_x64.dll<1280655952" 0 "" 1280655952<565354524C314D6C31206C696D697465> "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VST: L1 limiter Mono (Waves)",
          .label = "VST",
          .name = "L1 limiter Mono",
          .vendor = "Waves",
          .file = "/opt/Waves/WaveShell-VST 9.6_x64.dll<1280655952",
          .file_name = "WaveShell-VST 9.6_x64.dll",
          .shell_id = "1280655952",
          .unique_id = "1280655952",
          .vst2_id = "565354524C314D6C31206C696D697465"}},
        // Made from real lines: the other two quote styles, which let the
        // token hold the other quotes, and a tab between tokens.
        {"<VST 'VST: Say \"Hi\" (Vendor)' `Say \"Hi\".dll`\t0 '' 1919247213",
         {.line = 1,
          .tag = "VST",
          .description = "VST: Say \"Hi\" (Vendor)",
          .label = "VST",
          .name = "Say \"Hi\"",
          .vendor = "Vendor",
          .file = "Say \"Hi\".dll",
          .file_name = "Say \"Hi\".dll",
          .unique_id = "1919247213"}},
        // An unclosed quote runs to the end of the line.
        {R"x(<VST "VST: Broken (V) reaeq.dll 0 "")x",
         {.line = 1,
          .tag = "VST",
          .description = "VST: Broken (V) reaeq.dll 0 ",
          .label = "VST",
          .name = "Broken (V) reaeq.dll 0"}},
        // AU: the file is the unit's "Vendor: Name"; a channel tag before the vendor.
        {R"x(<AU "AU: H-Reverb (m->s) (Waves)" "Waves: H-Reverb (m->s)" "" 1635083896 1213354840 1802721110)x",
         {.line = 1,
          .tag = "AU",
          .description = "AU: H-Reverb (m->s) (Waves)",
          .label = "AU",
          .name = "H-Reverb",
          .vendor = "Waves",
          .channels = "m->s",
          .file = "Waves: H-Reverb (m->s)",
          .file_name = "Waves: H-Reverb (m->s)",
          .au_codes = "1635083896 1213354840 1802721110"}},
        {R"x(<AU "AU: Apple: AUGraphicEQ" "Apple: AUGraphicEQ" "" 1635083896 1735550321 1634758764)x",
         {.line = 1,
          .tag = "AU",
          .description = "AU: Apple: AUGraphicEQ",
          .label = "AU",
          .name = "AUGraphicEQ",
          .vendor = "Apple",
          .file = "Apple: AUGraphicEQ",
          .file_name = "Apple: AUGraphicEQ",
          .au_codes = "1635083896 1735550321 1634758764"}},
        {R"x(<CLAP "CLAPi: Surge XT (Surge Synth Team)" org.surge-synth-team.surge-xt "")x",
         {.line = 1,
          .tag = "CLAP",
          .description = "CLAPi: Surge XT (Surge Synth Team)",
          .label = "CLAPi",
          .name = "Surge XT",
          .vendor = "Surge Synth Team",
          .clap_id = "org.surge-synth-team.surge-xt"}},
        {R"x(<LV2 "LV2: Convergence (Cut Through Recordings)" https://www.cutthroughrecordings.com/product/Convergence63747263#stereo "")x",
         {.line = 1,
          .tag = "LV2",
          .description = "LV2: Convergence (Cut Through Recordings)",
          .label = "LV2",
          .name = "Convergence",
          .vendor = "Cut Through Recordings",
          .lv2_uri = "https://www.cutthroughrecordings.com/product/Convergence63747263#stereo"}},
        // DX: only the description; a colon in the name stays there.
        {R"x(<DX "DX: Sonitus:fx Multiband")x",
         {.line = 1,
          .tag = "DX",
          .description = "DX: Sonitus:fx Multiband",
          .label = "DX",
          .name = "Sonitus:fx Multiband"}},
        // JS: the path, with spaces, quoted or not.
        {R"x(<JS "Saike Tools/SatanVerb/SatanVerb.jsfx" "")x",
         {.line = 1,
          .tag = "JS",
          .description = "Saike Tools/SatanVerb/SatanVerb.jsfx",
          .js_path = "Saike Tools/SatanVerb/SatanVerb.jsfx"}},
        {R"x(<JS "meters/VU Meter (ZenoMOD)" "")x",
         {.line = 1,
          .tag = "JS",
          .description = "meters/VU Meter (ZenoMOD)",
          .js_path = "meters/VU Meter (ZenoMOD)"}},
        {"<JS utility/volume Muter",
         {.line = 1, .tag = "JS", .description = "utility/volume", .js_path = "utility/volume"}},
        {R"x(<VIDEO_EFFECT "Video processor" "")x",
         {.line = 1, .tag = "VIDEO_EFFECT", .description = "Video processor", .name = "Video processor"}},
        // A tag alone.
        {"<VST", {.line = 1, .tag = "VST"}},
    };
    // The same lines gathered into one text, to be read in a single pass after each has been read
    // alone.
    std::string all;
    std::vector<FxReference> all_expected;
    for (const auto& [line, expected] : cases) {
        // Indented by two spaces here and not at all in the joined text, so both forms of a line
        // are covered for every entry.
        const auto found = find_fx_references("  " + line + "\n  >\n");
        // Has to stop the test when it fails, since the next statement reads the first element.
        ASSERT_EQ(found.size(), 1U) << line;
        EXPECT_EQ(found[0], expected) << line;
        // Each entry takes exactly two lines of the joined text, the opening line and its closing
        // '>'. The line numbers computed below rest on this.
        all += line + "\n>\n";
        all_expected.push_back(expected);
        all_expected.back().line = 2 * all_expected.size() - 1;
    }
    // One after the other: the record handed on is reused, and nothing of
    // one instance stays in the next.
    std::vector<FxReference> visited;
    // The visitor has to copy each record it wants to keep, as push_back does here; a stored
    // pointer or reference would see later instances written over it.
    for_each_fx_reference(all, [&visited](const FxReference& reference) { visited.push_back(reference); });
    EXPECT_EQ(visited, all_expected);
    // Both ways of reading must agree on the same text, in order as well as in content.
    EXPECT_EQ(find_fx_references(all), all_expected);
}

// A chain as Reaper writes it: the BYPASS line before each instance, blocks
// that are no instance, and '<' that opens no line.
TEST(FxReferences, ChainsAndBypass)
{
    // Near misses sit among the real instances. In the notes a '|' comes before the '<', and one
    // '<VST' stands in the middle of a BYPASS line, so neither opens a line. VSTi, vst and VST2
    // are other words than the tag VST, JS_SER and JS_PINMAP other words than JS, and in one line
    // a quote follows VST without a blank. The container is no instance itself, but those inside
    // it are found. The text ends right after the CLAP line, with neither a line break nor a
    // closing '>'.
    const std::string text = R"x(<REAPER_PROJECT 0.1 "7.0/linux-x86_64" 1700000000
  <NOTES 0 2
    |<VST "VST: InNotes (V)" notes.dll 0 ""
  >
  <TRACK {7B5A1B51-5C4B-4F5C-A8B0-2B3B1A1F0C11}
    <FXCHAIN
      SHOW 0
      BYPASS 1 0 0
      <VST "VST: ReaEQ (Cockos)" reaeq.dll 0 "" 1919247729<56535472656571726561657100000000> ""
        ZXFlcu5e7f4AAAAAAgAAAAEAAAAAAAAAAgAAAAAAAAACAAAAAQAAAAAAAAACAAAAAAAAAFwAAAAB
      >
      FLOATPOS 0 0 0 0
      FXID {D1D9E9A5-2E4C-4B6F-9A2E-7C6B4A0E4F21}
      WAK 0 0
      BYPASS 0 1 0
      <CONTAINER Container ""
        CONTAINER_CFG 2 2 2 0
        BYPASS 0 0
        <JS utility/volume ""
          0 0 - -
        >
        BYPASS 1 1 0
        <LV2 "LV2: Convergence (Cut Through Recordings)" urn:x ""
        >
      >
      BYPASS 1 1
      <JS_SER
      >
      <AU "AU: ADClip7 (Airwindows)" "Airwindows: ADClip7" "" 1635083896 1633969010 1148479602
      >
      BYPASS 1
      <VSTi "VST: NotATag (V)" x.dll 0 ""
      <vst "VST: NotATag (V)" x.dll 0 ""
      <VST"VST: NotATag (V)" x.dll 0 ""
      <VST2 "VST: NotATag (V)" x.dll 0 ""
      <JS_PINMAP 0
      >
      BYPASS 0 0 0 <VST "VST: NotALine (V)"
    >
    <FXCHAIN_REC
      <DX "DX: PSP EasyVerb"
      >
    >
  >
>
BYPASS 1 1
<CLAP "CLAP: Last (V)" last.id)x";
    const auto found = find_fx_references(text);
    // Line, tag, bypassed and offline only: how the tokens of a line are taken apart is the
    // business of the table above.
    std::vector<std::tuple<std::size_t, std::string, bool, bool>> seen;
    for (const auto& reference : found) {
        seen.emplace_back(reference.line, reference.tag, reference.bypassed, reference.offline);
    }
    using Row = std::tuple<std::size_t, std::string, bool, bool>;
    EXPECT_EQ(seen, (std::vector<Row>{{9, "VST", true, false},
                                      {19, "JS", false, false},
                                      {23, "LV2", true, true},
                                      {29, "AU", false, false},
                                      {41, "DX", false, false},
                                      {47, "CLAP", true, true}}));
}

// Edges of the search: no text at all, only line breaks, a '<' with nothing or only blanks after
// it, a byte-order mark alone, and a block whose tag is no instance. Where the text ends right at
// the '<', looking for a tag must stop with it.
TEST(FxReferences, TextWithoutInstances)
{
    for (const std::string text : {"", "\n\n", "<", "<\n>", "   <  ", "\xEF\xBB\xBF", "<REAPER_PROJECT\n>"}) {
        EXPECT_TRUE(find_fx_references(text).empty()) << text;
    }
}

// The file is decoded first: a byte-order mark before the first line, CR LF
// and lone CR line breaks, bytes that are not UTF-8.
TEST(FxReferences, ReadsTheDecodedFile)
{
    const testing::TempDir dir;
    const std::string path = dir / "chain.RfxChain";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read. The literal is split after \xFF because a hex escape takes in every hex
    // digit that follows, and the 'c' of "cond" is one.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF<VST \"VST: First (V)\" first.dll 0 \"\" 1\r\n>\r\n"
                                             "BYPASS 1 1 0\r\n<VST \"VST: Se\xFF"
                                             "cond (V)\" \"se\xC3\xA7ond.dll\"\r<JS \"a b/c\"\r\n";
    const auto found = read_fx_references(path);
    ASSERT_TRUE(found.has_value()) << found.error();
    // Stops the test on a wrong count, before the elements are indexed below.
    ASSERT_EQ(found->size(), 3U);
    EXPECT_EQ((*found)[0].line, 1U);
    EXPECT_EQ((*found)[0].name, "First");
    EXPECT_EQ((*found)[0].unique_id, "1");
    EXPECT_EQ((*found)[1].line, 4U);
    // The stray byte inside "Se\xFFcond" is dropped and the letters around it close up, while the
    // well-formed two-byte character in the file name below is kept.
    EXPECT_EQ((*found)[1].name, "Second");
    EXPECT_EQ((*found)[1].file_name, "se\xC3\xA7ond.dll");
    EXPECT_TRUE((*found)[1].bypassed);
    EXPECT_TRUE((*found)[1].offline);
    EXPECT_EQ((*found)[2].line, 5U);
    EXPECT_EQ((*found)[2].js_path, "a b/c");

    // A failed read comes back as an error holding the system's wording, so it cannot be mistaken
    // for a project without plug-ins, which gives an empty list. A folder counts as such a failure
    // too.
    EXPECT_EQ(read_fx_references(dir / "missing.rpp").error(), "No such file or directory");
    EXPECT_EQ(read_fx_references(dir.path()).error(), "Is a directory");
}

} // namespace
} // namespace vireloup
