#include "binary_fixture.hpp"
#include "daw/cubase_project.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup {
namespace {

using testing::big;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::summaries;

std::string name(std::string_view text)
{
    return big(text.size() + 1, 4) + std::string(text) + '\0';
}

// A text attribute; `bom`: the byte-order mark Cubase writes after some.
std::string text(std::string_view attribute, std::string_view value, bool bom = true)
{
    const std::string stored = std::string(value) + '\0' + (bom ? "\xef\xbb\xbf" : "");
    return name(attribute) + big(8, 2) + big(stored.size(), 4) + stored;
}

std::string list(std::string_view attribute, std::uint32_t count)
{
    return name(attribute) + big(2, 2) + big(6, 2) + big(count, 4);
}

// One plug-in record as Cubase writes it.
std::string plugin(std::string_view kind, std::string_view class_id, std::string_view plugin_name)
{
    std::string record =
        text("Plugin isA", kind, false) + list("Plugin", 25) + list("Plugin UID", 1) + text("GUID", class_id);
    if (!plugin_name.empty()) {
        record += text("Plugin Name", plugin_name);
    }
    return record + text("Audio Input Count", "");
}

// A project of Cubase 7 and later: the RIFF header, the version record, the
// records given.
std::string project(const std::string& records, bool rif2 = false)
{
    const std::string head = list("PAppVersion", 4) + text("", "Cubase") + text("", "Version 15.0.6");
    const std::string body = "NUND" + std::string("ROOT") + head + records;
    return rif2 ? "RIF2" + big(body.size(), 8) + body : "RIFF" + big(body.size(), 4) + body;
}

std::vector<std::string> read(const std::string& bytes)
{
    const auto references = read_cubase_project_references(bytes);
    EXPECT_TRUE(references.has_value()) << (references ? "" : references.error());
    return references ? summaries(*references) : std::vector<std::string>{};
}

TEST(CubaseProject, ReadsEveryRecordKindAndIdForm)
{
    // The panner and the input filter: a "Plugin UID" of their own.
    const std::string others =
        list("Default DownmixPan UID", 1) + text("GUID", "4A18B5A88A6B44D4B78F6E2FCC4746A2") +
        list("Plugin UID", 1) + text("GUID", "44E1149EDB3E4387BDD827FEA3A39EE7") +
        text("Plugin Name", "Standard Panner") + list("InputFilter", 17) + list("Plugin UID", 1) +
        text("GUID", "D56B9C6CA4F946018EED73EB83A74B58") + text("Plugin Name", "Input Filter");
    // Any other "Plugin UID" is taken for a plug-in.
    const std::string unknown_kind =
        list("Some Device", 3) + list("Plugin UID", 1) + text("GUID", "0123456789ABCDEF0123456789ABCDEF");
    const std::string records =
        others + plugin("VstCtrlInternalEffect", "abcdef019182faeb4170736441677368", "Ample Guitar SH") +
        plugin("VstCtrlEQ", "297BA567D83144E1AE921DEF07B41156", "EQ") +
        // VST2 plug-ins: "VST", the ID, the lower-cased name's first nine letters.
        plugin("VstCtrlInternalEffect", "565354534433617375706572696F7220", "Superior Drummer 3") +
        plugin("VstCtrlInsertEffect", "56535467794164676",
               "GClip") + // 17 digits: not a class ID, refused below
        "";
    const std::string good =
        records.substr(0, records.find(plugin("VstCtrlInsertEffect", "56535467794164676", "GClip")));
    EXPECT_THAT(
        read(project(good + plugin("VstCtrlInsertEffect", "5653546779416467636C697000000000", "GClip") +
                     // "VST" and upper-case letters after the ID: a VST3 class ID.
                     plugin("Another Kind", "5653544142434441424344454647484A", "") +
                     plugin("VstCtrlInternalEffect", "5B6D6402C5F74C35B3BE88ADF7FC7D27", "Caf\xe9") +
                     // A name beyond ASCII, a short one padded with NULs.
                     plugin("VstCtrlInternalEffect", "56535441626364636166E90000000000", "Caf\xc3\xa9") +
                     unknown_kind)),
        ElementsAre("vst3|Ample Guitar SH|-|-|-|-|ABCDEF019182FAEB4170736441677368",
                    "vst2|Superior Drummer 3|-|-|1396978529|565354534433617375706572696F7220|-",
                    "vst2|GClip|-|-|1735999844|5653546779416467636C697000000000|-",
                    "vst3|-|-|-|-|-|5653544142434441424344454647484A",
                    "vst3|Caf\xc3\xa9|-|-|-|-|5B6D6402C5F74C35B3BE88ADF7FC7D27",
                    "vst2|Caf\xc3\xa9|-|-|1096967012|56535441626364636166E90000000000|-",
                    "vst3|-|-|-|-|-|0123456789ABCDEF0123456789ABCDEF"));
    const auto references = read_cubase_project_references(project(good));
    ASSERT_TRUE(references);
    ASSERT_EQ(references->size(), 2U);
    EXPECT_EQ(references->front().format, ProjectFormat::Cubase);
    EXPECT_EQ(references->front().tag, "VST");
    EXPECT_EQ(references->front().line, 0U);
    EXPECT_THAT(read(project(good, true)), ::testing::SizeIs(2));
    EXPECT_THAT(read(project("")), IsEmpty());

    const auto refused = read_cubase_project_references(project(records));
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), HasSubstr("no class ID of 32 hex digits"));
}

TEST(CubaseProject, NamesWhyAProjectIsNotRead)
{
    const std::string record = plugin("VstCtrlInternalEffect", "ABCDEF019182FAEB4170736441677368", "A");
    const std::string old = "RIFF" + big(100, 4) + "NUNDROOT" + list("Arrangement1", 0) + record;
    const std::pair<std::string, const char*> cases[] = {
        {"", "Not a Cubase or Nuendo project"},
        {"RIFF\0\0\0\x10WAVEfmt ", "Not a Cubase or Nuendo project"},
        {old, "Cubase SX or older"},
        // "Plugin isA" followed by anything but the list "Plugin".
        {project(text("Plugin isA", "VstCtrlInternalEffect") + text("Plugin Name", "A")),
         "is of a form not read"},
        {project(record.substr(0, record.size() - 69)), "is of a form not read"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        const auto references = read_cubase_project_references(bytes);
        ASSERT_FALSE(references);
        EXPECT_THAT(references.error(), HasSubstr(reason));
    }
}

// Every prefix of a project ends in an error or in fewer references; a text
// length of 4 GiB is refused, not followed.
TEST(CubaseProject, HostileBytesEndInAnErrorOrFewerReferences)
{
    const std::string whole =
        project(plugin("VstCtrlInternalEffect", "ABCDEF019182FAEB4170736441677368", "A"));
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const auto references = read_cubase_project_references(whole.substr(0, size));
        EXPECT_TRUE(!references || references->size() <= 1) << size;
    }
    std::string huge = project(text("Plugin isA", "VstCtrlInternalEffect", false));
    huge.replace(huge.size() - 26, 4, big(0xffff'ffff, 4));
    EXPECT_FALSE(read_cubase_project_references(huge));
}

TEST(CubaseProject, RealProjects)
{
    const std::string folder = testing::other_daws_corpus() + "/cpr/";
    const auto greezy = testing::file_bytes(
        folder + "mikeb55__grand-criteria-of-excellence-jazz__Trio Tunes__Backing_Tracks__"
                 "5x-Greezy__5x-Greezy_Multitrack.cpr");
    const auto supernova = testing::file_bytes(
        folder + "shreyasgune__reaper_projects__Projects__Supernova__supernova-02__supernova_final.cpr");
    const auto chill = testing::file_bytes(
        folder +
        "omeriko9__Cubase-Project-File-Reverse-Engineering__CPREditor__CPR Files for testing__chill-01.cpr");
    if (!greezy || !supernova || !chill) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    EXPECT_THAT(read(*greezy),
                ElementsAre("vst3|Ample Guitar SH|-|-|-|-|ABCDEF019182FAEB4170736441677368",
                            "vst2|Ample Bass J|-|-|1096968820|56535441626A74616D706C6520626173|-",
                            "vst2|Superior Drummer 3|-|-|1396978529|565354534433617375706572696F7220|-"));
    EXPECT_THAT(read(*supernova),
                ElementsAre("vst3|HALion Sonic SE|-|-|-|-|5B6D6402C5F74C35B3BE88ADF7FC7D27"));
    const auto refused = read_cubase_project_references(*chill);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), HasSubstr("Cubase SX or older"));
}

} // namespace
} // namespace vireloup
