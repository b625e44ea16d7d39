#include "binary_fixture.hpp"
#include "daw/fl_studio_project.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::little;
using testing::summaries;
using testing::utf16;

// One record of a wrapper's state.
std::string record(std::uint32_t id, std::string_view data)
{
    return little(id, 4) + little(data.size(), 8) + std::string(data);
}

std::string wrapper_state(std::uint32_t version, const std::vector<std::string>& records)
{
    std::string state = little(version, 4);
    for (const std::string& one : records) {
        state += one;
    }
    return state;
}

// An FL Studio project written event by event.
class Flp {
public:
    explicit Flp(std::string_view version = "20.8.4.2576", bool wide = true) : wide_(wide)
    {
        if (!version.empty()) {
            event(199, std::string(version) + '\0');
        }
    }

    Flp& event(std::uint8_t id, std::string_view value)
    {
        events_ += static_cast<char>(id);
        if (id >= 192) {
            std::uint64_t size = value.size();
            do {
                const auto low = static_cast<char>(size & 0x7f);
                size >>= 7;
                events_ += static_cast<char>(low | (size != 0 ? 0x80 : 0));
            } while (size != 0);
        }
        events_ += value;
        return *this;
    }

    Flp& word(std::uint8_t id, std::uint16_t value) { return event(id, little(value, 2)); }

    Flp& text(std::uint8_t id, std::string_view ascii)
    {
        return event(id, wide_ ? utf16(ascii) : std::string(ascii) + '\0');
    }

    // A channel (or, with `slot`, a mixer slot) holding one plug-in.
    Flp& plugin(std::string_view internal_name, std::string_view shown_name, std::string_view state,
                bool slot = false)
    {
        if (!slot) {
            word(64, channel_++);
        }
        text(201, internal_name);
        event(212, std::string(52, '\0'));
        if (!shown_name.empty()) {
            text(203, shown_name);
        }
        event(213, state);
        if (slot) {
            word(98, 0);
        }
        return *this;
    }

    [[nodiscard]] std::string bytes() const
    {
        return "FLhd" + little(6, 4) + little(0, 2) + little(channel_, 2) + little(96, 2) + "FLdt" +
               little(events_.size(), 4) + events_;
    }

private:
    bool wide_;
    std::uint16_t channel_ = 0;
    std::string events_;
};

std::vector<std::string> read(const std::string& bytes)
{
    const auto references = read_fl_studio_project_references(bytes);
    EXPECT_TRUE(references.has_value()) << (references ? "" : references.error());
    return references ? summaries(*references) : std::vector<std::string>{};
}

// The class ID of Xfer's OTT as FL Studio keeps it: a Windows GUID in memory.
const std::string ott_guid_bytes("XESVTfoTtt\0\0\0\0\0\0", 16);

TEST(FlStudioProject, ReadsEveryRecordKindAndIdForm)
{
    const std::string vst2 =
        wrapper_state(10, {record(1, std::string(20, '\xff')), record(50, little(4, 16)), record(51, "1lys"),
                           record(57, little(2400, 4)), record(54, "Sylenth1"),
                           record(55, "C:\\Program Files\\VstPlugins\\Sylenth1.dll"),
                           record(56, "LennarDigital"), record(53, std::string(300, 'x'))});
    const std::string vst3 = wrapper_state(
        8, {record(50, little(7, 16)), record(52, ott_guid_bytes), record(54, "OTT"),
            record(55, "C:\\Program Files\\Common Files\\VST3\\OTT.vst3"), record(56, "Xfer Records")});
    const std::string guid_only = wrapper_state(10, {record(52, ott_guid_bytes), record(54, "OTT")});
    // A VST2 plug-in whose state holds other bytes in record 52.
    const std::string vst2_with_52 =
        wrapper_state(10, {record(51, "rbmA"),
                           record(52, std::string("\xe0\xeb\x22\x15\0\0\0\0\n\x10\xf6\x0b\0\0\0\0", 16)),
                           record(54, "Omnisphere"), record(55, "G:\\VstPlugins\\Omnisphere.dll")});
    const std::string clap =
        wrapper_state(12, {record(54, "Surge XT"), record(55, "C:\\CLAP\\Surge XT.clap")});
    const std::string nameless = wrapper_state(10, {record(51, "1lys")});
    const std::string non_ascii = wrapper_state(10, {record(54, "Caf\xc3\xa9"), record(56, "Fran\xe7ois")});

    const std::string project =
        Flp()
            .plugin("Fruity Wrapper", "My lead", vst2)
            .plugin("Fruity Wrapper", "", vst3, true)
            .plugin("Fruity Wrapper", "", guid_only)
            .plugin("Fruity Wrapper", "", vst2_with_52)
            .plugin("Fruity Wrapper", "", clap, true)
            .plugin("Fruity Wrapper", "Renamed #2", nameless)
            .plugin("Fruity Wrapper", "", non_ascii)
            .plugin("Fruity Reeverb 2", "Fruity Reeverb 2", "\x01\x02\x03", true)
            .plugin("Sytrus", "Sytrus", wrapper_state(10, {record(54, "Not wrapped")}))
            .bytes();
    EXPECT_THAT(read(project),
                ElementsAre("vst2|Sylenth1|LennarDigital|Sylenth1.dll|1937337393|-|-",
                            "vst3|OTT|Xfer Records|OTT.vst3|-|-|565345586654546F7474000000000000",
                            "vst3|OTT|-|-|-|-|565345586654546F7474000000000000",
                            "vst2|Omnisphere|-|Omnisphere.dll|1097687666|-|-",
                            "clap|Surge XT|-|Surge XT.clap|-|-|-", "vst2|Renamed|-|-|1937337393|-|-",
                            "unstated|Caf\xc3\xa9|Fran\xc3\xa7ois|-|-|-|-"));
    const auto references = read_fl_studio_project_references(project);
    ASSERT_TRUE(references);
    EXPECT_EQ(references->front().format, ProjectFormat::FlStudio);
    EXPECT_EQ(references->front().file, "C:\\Program Files\\VstPlugins\\Sylenth1.dll");
    EXPECT_EQ(references->front().line, 0U);
    EXPECT_EQ(references->front().tag, "VST");
    EXPECT_EQ((*references)[4].tag, "CLAP");
}

// FL Studio 9 keeps ID and name, FL Studio 8 no records: its plug-ins are
// known by the name shown, which comes after the state and is numbered.
TEST(FlStudioProject, OlderVersionsGiveWhatTheyStore)
{
    const std::string fl9 =
        Flp("9.0.0", false)
            .plugin("Fruity Wrapper", "Massive #3",
                    wrapper_state(6, {record(1, std::string(20, '\0')), record(51, "aMiN"),
                                      record(54, "Massive"), record(53, "state")}))
            .bytes();
    EXPECT_THAT(read(fl9), ElementsAre("vst2|Massive|-|-|1315523937|-|-"));

    const std::string fl8_state = little(4, 4) + std::string("\xff\xff\xff\xff\x01\0\0\0\0\0\0\0", 12) +
                                  "\x08"
                                  "basic_64";
    const std::string fl8 = Flp("8.0.0", false)
                                .word(64, 0)
                                .text(201, "Fruity Wrapper")
                                .event(213, fl8_state)
                                .text(192, "basic_64 #3")
                                .word(64, 1)
                                .text(201, "Fruity Wrapper")
                                .event(213, fl8_state)
                                .text(192, "basic_64")
                                .word(64, 2)
                                .text(201, "Fruity Wrapper")
                                .event(213, fl8_state) // never named: nothing to look for
                                .word(64, 3)
                                .bytes();
    EXPECT_THAT(read(fl8), ElementsAre("unstated|basic_64|-|-|-|-|-", "unstated|basic_64|-|-|-|-|-"));

    // 11.5 is where the texts turn UTF-16.
    const std::string state = wrapper_state(10, {record(54, "Synth")});
    EXPECT_THAT(read(Flp("11.1.0", false).plugin("Fruity Wrapper", "", state).bytes()),
                ElementsAre("unstated|Synth|-|-|-|-|-"));
    EXPECT_THAT(read(Flp("11.5.0", true).plugin("Fruity Wrapper", "", state).bytes()),
                ElementsAre("unstated|Synth|-|-|-|-|-"));
    EXPECT_THAT(read(Flp("11.5.0", false).plugin("Fruity Wrapper", "", state).bytes()), IsEmpty());
}

struct Refusal {
    const char* what;
    std::string bytes;
    const char* reason;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.what;
}

class FlStudioRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FlStudioRefusal, NamesWhyTheProjectIsNotRead)
{
    const auto references = read_fl_studio_project_references(GetParam().bytes);
    ASSERT_FALSE(references.has_value());
    EXPECT_THAT(references.error(), HasSubstr(GetParam().reason));
}

std::vector<Refusal> refusals()
{
    const std::string good = Flp().plugin("Fruity Wrapper", "", wrapper_state(10, {record(54, "A")})).bytes();
    std::string long_data = good;
    long_data.replace(18, 4, little(good.size(), 4)); // the data chunk claims more than the file holds
    std::string score = good;
    score.replace(8, 2, little(0x10, 2));
    return {
        {"empty", "", "Not an FL Studio project"},
        {"another file", "RIFF\0\0\0\0WAVE", "Not an FL Studio project"},
        {"a header cut short", good.substr(0, 11), "header is cut short"},
        {"no data chunk", good.substr(0, 14) + "FLxx" + good.substr(18), "no FLdt chunk"},
        {"a data chunk cut short", long_data, "data chunk is cut short"},
        {"another kind of FL Studio file", score, "another kind (format 16)"},
        {"a file cut short", Flp().event(213, std::string(300, 'x')).bytes().substr(0, 200),
         "data chunk is cut short"},
        {"an event past the data's end",
         [] {
             std::string bytes = Flp().event(213, "abc").bytes();
             bytes[bytes.size() - 4] = '\x7f'; // the last event claims 127 bytes
             return bytes;
         }(),
         "runs past its end"},
        {"a version before 8", Flp("7.0.2", false).bytes(), "versions before 8 are not read"},
        {"a version that is no number", Flp("x.y", false).bytes(), "unknown version (\"x.y\")"},
        {"a Patcher whose state holds no list of its plug-ins",
         Flp().plugin("Patcher", "Patcher", "state").bytes(), "its state holds no list of them"},
        {"a Patcher's list cut short",
         Flp().plugin("Patcher", "Patcher", "head" + Flp("").bytes().substr(0, 16)).bytes(), "Patcher"},
        {"Patchers nested five deep",
         [] {
             std::string inner =
                 Flp("").plugin("Fruity Wrapper", "", wrapper_state(10, {record(54, "A")})).bytes();
             for (int depth = 0; depth < 5; ++depth) {
                 inner = Flp(depth == 4 ? "20.8.4.2576" : "")
                             .plugin("Patcher", "Patcher", "head" + inner)
                             .bytes();
             }
             return inner;
         }(),
         "nested deeper than 4"},
        {"a plug-in before any version", Flp("").plugin("Fruity Wrapper", "", "").bytes(),
         "without a version"},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, FlStudioRefusal, ::testing::ValuesIn(refusals()));

// A Patcher keeps the plug-ins it hosts as an FL Studio file in its state,
// after a header of its own; Patchers nest.
TEST(FlStudioProject, ReadsThePluginsAPatcherHosts)
{
    const std::string hosted =
        Flp("")
            .plugin("Fruity Wrapper", "", wrapper_state(10, {record(51, "1lys"), record(54, "Inner")}))
            .plugin("Fruity Limiter", "", "native")
            .bytes();
    const std::string nested =
        Flp("").plugin("Patcher", "Patcher", std::string("\x05\0\0\0", 4) + hosted).bytes();
    const std::string project = Flp()
                                    .plugin("Fruity Wrapper", "", wrapper_state(10, {record(54, "Outer")}))
                                    .plugin("Patcher", "Patcher", std::string("\x05\0\0\0", 4) + nested, true)
                                    .plugin("Fruity Wrapper", "", wrapper_state(10, {record(54, "After")}))
                                    .bytes();
    EXPECT_THAT(read(project), ElementsAre("unstated|Outer|-|-|-|-|-", "vst2|Inner|-|-|1937337393|-|-",
                                           "unstated|After|-|-|-|-|-"));
}

// A crafted file ends in an error or in what it holds, never in a loop or a
// read past its end: every prefix of a project, a state whose record claims
// 2^63 bytes, a length field of endless continuation bytes.
TEST(FlStudioProject, HostileBytesEndInAnErrorOrFewerReferences)
{
    const std::string project =
        Flp()
            .plugin("Fruity Wrapper", "", wrapper_state(10, {record(51, "1lys"), record(54, "Sylenth1")}))
            .bytes();
    for (std::size_t size = 0; size < project.size(); ++size) {
        const auto references = read_fl_studio_project_references(project.substr(0, size));
        EXPECT_TRUE(!references || references->empty()) << size;
    }
    const std::string huge_record = little(51, 4) + little(std::uint64_t{1} << 63, 8) + "1lys";
    EXPECT_THAT(read(Flp().plugin("Fruity Wrapper", "Shown", little(10, 4) + huge_record).bytes()),
                ElementsAre("unstated|Shown|-|-|-|-|-"));
    std::string endless = Flp().bytes();
    const std::string tail = "\xd5" + std::string(64, '\xff');
    endless += tail;
    endless.replace(18, 4, little(endless.size() - 22, 4));
    const auto refused = read_fl_studio_project_references(endless);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), HasSubstr("runs past its end"));
}

// The shared corpus, each file's plug-ins written down from its bytes:
// "count x summary", in the order of the file.
TEST(FlStudioProject, RealProjects)
{
    const std::string folder = testing::other_daws_corpus() + "/flp/";
    const std::string dream = "vst2|Dream 64|marc de haar|Dream64 V3.0.dll|1868853041|-|-";
    const std::string toad = "vst2|tb_toad|Tweakbench|tb_toad_1_3.dll|1952609391|-|-";
    const std::string sq8l = "vst2|SQ8L|-|SQ8L.dll|1397831756|-|-";
    const std::string p8 = "vst2|SuperWave P8|Christopher Gill|P8.dll|1398231096|-|-";
    const std::string peach = "vst2|tb_peach|Tweakbench|tb_peach_1_3.dll|1952608357|-|-";
    const std::string padawan = "vst2|tb_padawan|Tweakbench|tb_padawan_1_2.dll|1952608375|-|-";
    const std::string massive = "vst2|Massive|Native Instruments GmbH|Massive.dll|1315523937|-|-";
    const std::string karma_filter = "vst2|KarmaFX Filter|-|-|1865836140|-|-";
    const std::string karma_reverb = "vst2|KarmaFX Reverb|-|-|1865839222|-|-";
    const std::string compressor9 = "vst2|Fruity Compressor|-|-|1432766019|-|-";
    const std::string chorus9 = "vst2|Fruity Chorus|-|-|1179800899|-|-";
    const std::string free_filter9 = "vst2|Fruity Free Filter|-|-|1179010676|-|-";
    const std::map<std::string, std::vector<std::pair<int, std::string>>> expected{
        {"LeftofZen__flstudioprojects__80s.flp",
         {{1, dream},
          {1, toad},
          {1, "vst2|Orchestral|EDIROL|Orchestral.dll|1213288274|-|-"},
          {4, dream},
          {1, sq8l},
          {1, p8}}},
        {"LeftofZen__flstudioprojects__Arcana.flp",
         {{1, "vst2|tb_padawan|Tweakbench|tb_padawan_1_2.dll|1952608375|-|-"},
          {1, "vst2|tb_papaya|Tweakbench|tb_papaya_1_2.dll|1952608377|-|-"},
          {1, toad},
          {5, dream}}},
        {"LeftofZen__flstudioprojects__Baroque.flp",
         {{4, "vst2|BassMidiVsti|Falcosoft|BassMidiVsti.dll|1112755524|-|-"}, {2, sq8l}}},
        {"LeftofZen__flstudioprojects__Cascades.flp", {{3, peach}, {1, padawan}, {1, peach}, {1, padawan}}},
        {"LeftofZen__flstudioprojects__Chip-tro.flp", {{3, "unstated|basic_64|-|-|-|-|-"}}},
        {"LeftofZen__flstudioprojects__Chips.flp",
         {{7, "vst2|Dream64 V3.0|-|Dream64 V3.0.dll|1868853041|-|-"}}},
        {"LeftofZen__flstudioprojects__Epilogue.flp", {{1, sq8l}, {5, dream}, {1, p8}}},
        {"LeftofZen__flstudioprojects__Icy Peak.flp", {{9, sq8l}}},
        {"LeftofZen__flstudioprojects__NewStuff.flp",
         {{1, free_filter9},
          {1, "vst2|Fruity Blood Overdrive|-|-|1112297284|-|-"},
          {1, chorus9},
          {1, compressor9},
          {1, chorus9},
          {3, compressor9},
          {1, "vst2|Fruity Phaser|-|-|858862712|-|-"},
          {1, free_filter9},
          {1, compressor9}}},
        {"LeftofZen__flstudioprojects__Nezzy.flp", {{2, toad}, {4, peach}}},
        {"LeftofZen__flstudioprojects__Push - Sophon, Pegboard Nerds.flp", {{2, p8}}},
        {"LeftofZen__flstudioprojects__Solidify.flp",
         {{1, "vst2|tb_carillon|Tweakbench|tb_carillon_1_2.dll|1952605036|-|-"},
          {1, toad},
          {3, "vst3|TyrellN6(x64)|u-he|TyrellN6(x64).vst3|-|-|D39D5B69D6AF42FA1234567874596E36"},
          {5, dream}}},
        {"LeftofZen__flstudioprojects__Stormy Seas.flp",
         {{1, "vst2|magical8bitPlug|YMCK|magical8bitPlug3.dll|1450726194|-|-"}, {6, dream}}},
        {"demberto__PyFLP__tests__assets__FL 20.8.3.flp",
         {{1, "vst2|OTT|Xfer Records|OTT_x64.dll|1483101268|-|-"}}},
        {"demberto__PyFLP__tests__assets__FL 20.8.4.flp",
         {{1, "vst2|Sylenth1|LennarDigital|Sylenth1.dll|1937337393|-|-"},
          {1, "vst3|OTT|Xfer Records|OTT.vst3|-|-|565345586654546F7474000000000000"}}},
        {"demberto__PyFLP__tests__assets__patterns__multi-channel.flp", {}},
        {"letsbefriendzz__ChristmasTape__2022-12-13-maybemaybemaybe.flp",
         {{1, "vst2|iZotope Vinyl|iZotope, Inc.|iZotope Vinyl.dll|1767528046|-|-"}}},
        {"marzelenth__Production__DubDrop1.flp",
         {{9, massive}, {2, "vst2|Fruity Compressor|-|Fruity Compressor.dll|1432766019|-|-"}}},
        {"marzelenth__Production__JustinOld__Electro drums.flp",
         {{8, "vst2|Massive|-|-|1315523937|-|-"},
          {1, "vst2|Fruity Center|-|-|1181631555|-|-"},
          {1, "vst2|FabFilter Pro-Q (Mono)|-|-|1179668786|-|-"},
          {2, karma_filter},
          {1, "vst2|Sausage Fattener|-|-|1297698892|-|-"},
          {1, karma_reverb},
          {1, karma_filter},
          {1, chorus9},
          {1, karma_filter},
          {1, "vst2|FabFilter Timeless 2|-|-|1179938163|-|-"},
          {1, "vst2|Son of a pitch|-|-|959526196|-|-"},
          {1, karma_filter},
          {2, karma_reverb},
          {2, "vst2|dblue_Glitch_v1_3|-|-|1682398047|-|-"}}},
        {"poznas__flp-to-dawproject__examples__sample_project__sample_project.flp", {}},
        {"sean-b765__jFLP__test.flp",
         {{3, "vst2|Omnisphere|Spectrasonics|Omnisphere.dll|1097687666|-|-"},
          {1, "vst2|MinimogueVA|Glen Stegner|MinimogueVA.dll|909457712|-|-"},
          {2, "vst2|Serato Sample|Serato|Serato Sample.dll|1399681132|-|-"}}},
    };
    for (const auto& [file, runs] : expected) {
        SCOPED_TRACE(file);
        const auto bytes = testing::file_bytes(folder + file);
        if (!bytes) {
            GTEST_SKIP() << "no corpus at " << folder;
        }
        std::vector<std::string> wanted;
        for (const auto& [count, line] : runs) {
            wanted.insert(wanted.end(), static_cast<std::size_t>(count), line);
        }
        EXPECT_THAT(read(*bytes), ElementsAreArray(wanted));
    }
}

} // namespace
} // namespace vireloup
