// Studio One songs written for the test: inserts and instruments of each
// kind, Studio One's own devices, the undeclared prefix and "::" names that
// strict parsers refuse, and damaged archives.

#include "daw/studio_one_song.hpp"
#include "daw_fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using testing::make_zip;

std::string slot(const std::string& class_id, const std::string& name, const std::string& sub_category)
{
    return "<Attributes name=\"FX01\"><UID x:id=\"uniqueID\" uid=\"{A4AC781E-3CA1-E64A-8884-EF07680765B8}\"/>"
           "<UID x:id=\"deviceClassID\" uid=\"" +
           class_id + "\"/><Attributes x:id=\"deviceData\" name=\"" + name +
           "\"/><Attributes x:id=\"ghostData\" presetType=\"vstpreset\"><Attributes x:id=\"classInfo\" "
           "classID=\"" +
           class_id + "\" name=\"" + name + "\" category=\"AudioEffect\" subCategory=\"" + sub_category +
           "\"/></Attributes></Attributes>";
}

std::string mixer(const std::string& inserts)
{
    // As Studio One writes it: "x:" never declared, "::" in element names.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AudioMixer><Attributes "
           "x:id=\"Channels\">"
           "<AudioFXGraph::SplitterNode x:id=\"a\"/><Attributes x:id=\"Inserts\">" +
           inserts + "</Attributes><Boxed::MathPoint x=\"1\"/></Attributes></AudioMixer>\n";
}

std::string song(const std::string& mixer_xml, const std::string& synth_xml = "<AudioSynthFolder/>")
{
    return make_zip(
        {{"metainfo.xml", "<MetaInformation><Attribute id=\"Document:FormatVersion\" value=\"6\"/>"
                          "</MetaInformation>"},
         {"Song/song.xml", "<Song/>"},
         {"Devices/audiomixer.xml", mixer_xml},
         {"Devices/audiosynthfolder.xml", synth_xml}});
}

FxReference expected(PluginStandard standard, const char* tag, const char* name)
{
    FxReference reference;
    reference.tag = tag;
    reference.format = ProjectFormat::StudioOne;
    reference.standard = standard;
    reference.name = name;
    return reference;
}

TEST(StudioOneSong, InsertsAndInstrumentsOfEachKind)
{
    FxReference vst3 = expected(PluginStandard::Vst3, "VST", "Ozone 8 Elements");
    vst3.vst3_guid = "5653545A6E456C4F7A6F6E6520382045";
    FxReference vst2 = expected(PluginStandard::Vst2, "VST", "Serum");
    vst2.unique_id = "1483109208"; // "XfsX" after "VST"
    FxReference audio_unit = expected(PluginStandard::AudioUnit, "AU", "FF Pro-L 2");
    FxReference unknown = expected(PluginStandard::Unstated, "VST", "Other");
    unknown.vst3_guid = "0123456789ABCDEF0123456789ABCDEF";
    FxReference instrument = expected(PluginStandard::Vst3, "VST", "Hive");
    instrument.vst3_guid = "D39D5B69D6AF42FA1234567868495645";

    const std::string inserts =
        slot("{5653545A-6E45-6C4F-7A6F-6E6520382045}", "Ozone 8 Elements", "VST3/Mastering") +
        slot("{073C4094-E062-4FB5-8328-74608DD1A3A4}", "Pro EQ", "(Native)/Mixing") +
        slot("{56535458-6673-5873-6572-756d00000000}", "Serum", "VST2/Synth") +
        slot("{41554146-464C-7032-4661-624600000000}", "FF Pro-L 2", "AudioUnit/Dynamics") +
        slot("{01234567-89AB-CDEF-0123-456789ABCDEF}", "Other", "Something");
    const std::string synths =
        "<AudioSynthFolder>" + slot("{D39D5B69-D6AF-42FA-1234-567868495645}", "Hive", "VST3") +
        slot("{B625F134-4485-4A50-A3C8-C9CF0C5495E1}", "Mai Tai", "(Native)/Synth") + "</AudioSynthFolder>";
    const auto references = read_studio_one_song_references(song(mixer(inserts), synths));
    ASSERT_TRUE(references) << references.error();
    EXPECT_EQ(*references, (std::vector<FxReference>{vst3, vst2, audio_unit, unknown, instrument}));
}

TEST(StudioOneSong, ASlotWithoutClassInformationKeepsItsClassId)
{
    const std::string bare =
        "<Attributes name=\"FX01\"><UID x:id=\"deviceClassID\" "
        "uid=\"{5653545A-6E45-6C4F-7A6F-6E6520382045}\"/><Attributes x:id=\"deviceData\" "
        "name=\"Ozone 8 Elements\"/></Attributes>";
    const auto references = read_studio_one_song_references(song(mixer(bare)));
    ASSERT_TRUE(references) << references.error();
    ASSERT_EQ(references->size(), 1u);
    EXPECT_EQ((*references)[0].standard, PluginStandard::Unstated);
    EXPECT_EQ((*references)[0].name, "Ozone 8 Elements");
    EXPECT_EQ((*references)[0].vst3_guid, "5653545A6E456C4F7A6F6E6520382045");
}

TEST(StudioOneSong, UnreadableSongsSayWhy)
{
    const std::string good_mixer = mixer(slot("{D39D5B69-D6AF-42FA-1234-567868495645}", "Hive", "VST3"));
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "Empty file"},
        {"not a ZIP", "<Song/>", "Not a Studio One song: Not a ZIP archive"},
        {"another archive", make_zip({{"project.xml", "<Project/>"}}),
         "Not a Studio One song: the ZIP archive holds neither metainfo.xml nor Song/song.xml"},
        {"damaged device file", song(good_mixer.substr(0, good_mixer.size() - 40)),
         "Devices/audiomixer.xml: Damaged XML: "},
    };
    for (const auto& c : cases) {
        const auto read = read_studio_one_song_references(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_TRUE(read.error().starts_with(c.reason)) << c.name << ": " << read.error();
    }
}

} // namespace
} // namespace vireloup
