// Ableton Live sets written for the test: each plug-in kind, racks in racks,
// the VST3 class ID repeated in the preset, plain and compressed text, and
// damaged or hostile files.

#include "daw/ableton_set.hpp"
#include "daw/bounded_inflate.hpp"
#include "daw_fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using testing::gzip;

std::string live_set(const std::string& devices, const std::string& minor_version = "11.0_433")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ableton MajorVersion=\"5\" MinorVersion=\"" +
           minor_version +
           "\" Creator=\"Ableton Live\">\n<LiveSet><Tracks><AudioTrack "
           "Id=\"1\"><DeviceChain><DeviceChain><Devices>" +
           devices + "</Devices></DeviceChain></DeviceChain></AudioTrack></Tracks></LiveSet></Ableton>\n";
}

std::string value(const std::string& element, const std::string& text)
{
    return "<" + element + " Value=\"" + text + "\" />";
}

std::string vst2(const std::string& inside)
{
    return "<PluginDevice Id=\"0\"><PluginDesc><VstPluginInfo Id=\"0\">" + inside +
           "</VstPluginInfo></PluginDesc></PluginDevice>";
}

std::string uid(const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    return "<Uid>" + value("Fields.0", a) + value("Fields.1", b) + value("Fields.2", c) +
           value("Fields.3", d) + "</Uid>";
}

std::string vst3(const std::string& inside, const std::string& preset_inside = "")
{
    return "<PluginDevice Id=\"1\"><PluginDesc><Vst3PluginInfo Id=\"0\"><Preset><Vst3Preset Id=\"2\">" +
           preset_inside + "</Vst3Preset></Preset>" + inside +
           "</Vst3PluginInfo></PluginDesc></PluginDevice>";
}

std::string au(const std::string& inside)
{
    return "<AuPluginDevice Id=\"2\"><PluginDesc><AuPluginInfo Id=\"0\">" + inside +
           "</AuPluginInfo></PluginDesc></AuPluginDevice>";
}

std::string rack(const std::string& devices)
{
    return "<AudioEffectGroupDevice Id=\"3\"><Branches><AudioEffectBranch "
           "Id=\"0\"><DeviceChain><AudioToAudioDeviceChain>"
           "<Devices>" +
           devices +
           "</Devices></AudioToAudioDeviceChain></DeviceChain></AudioEffectBranch></Branches>"
           "</AudioEffectGroupDevice>";
}

FxReference expected(PluginStandard standard, const char* tag)
{
    FxReference reference;
    reference.tag = tag;
    reference.format = ProjectFormat::AbletonLive;
    reference.standard = standard;
    return reference;
}

std::vector<FxReference> read(const std::string& text)
{
    auto references = read_ableton_set_references(gzip(text));
    EXPECT_TRUE(references.has_value()) << references.error();
    return references.value_or(std::vector<FxReference>{});
}

TEST(AbletonSet, EachPluginKindGivesItsMembers)
{
    FxReference vst2_path = expected(PluginStandard::Vst2, "VST");
    vst2_path.name = "Spire";
    vst2_path.file = "/Library/Audio/Plug-Ins/VST/Spire.vst";
    vst2_path.file_name = "Spire.vst";
    vst2_path.unique_id = "1399875954";

    FxReference vst2_file_name = expected(PluginStandard::Vst2, "VST");
    vst2_file_name.name = "Vari Comp";
    vst2_file_name.file = "Vari Comp.dll";
    vst2_file_name.file_name = "Vari Comp.dll";
    vst2_file_name.unique_id = "4294967295"; // written signed

    FxReference shell = expected(PluginStandard::Vst2, "VST");
    shell.name = "SSL G-Channel Stereo";
    shell.file = "C:\\Program Files\\VSTPlugins\\WaveShell1-VST 14.0_x64.dll";
    shell.file_name = "WaveShell1-VST 14.0_x64.dll";
    shell.unique_id = "1398162227";
    shell.shell_id = "1398162227";

    FxReference vst3_signed = expected(PluginStandard::Vst3, "VST");
    vst3_signed.name = "Pro-Q 3";
    vst3_signed.vst3_guid = "72C4DB717A4D459AB97E51745D84B39D";

    FxReference audio_unit = expected(PluginStandard::AudioUnit, "AU");
    audio_unit.name = "FF Pro-L 2";
    audio_unit.vendor = "FabFilter";
    audio_unit.file = "FabFilter: FF Pro-L 2";
    audio_unit.file_name = "FabFilter: FF Pro-L 2";
    audio_unit.au_codes = "1635085670 1179398768 1180787270";

    FxReference bare = expected(PluginStandard::Vst2, "VST"); // nothing but the element

    const std::string devices =
        vst2(value("Path", "/Library/Audio/Plug-Ins/VST/Spire.vst") + value("PlugName", "Spire") +
             value("UniqueId", "1399875954") + value("IsShellClient", "false")) +
        vst2("<Dir />" + value("FileName", "Vari Comp.dll") + value("PlugName", "Vari Comp") +
             value("UniqueId", "-1")) +
        vst2(value("Path", "C:\\Program Files\\VSTPlugins\\WaveShell1-VST 14.0_x64.dll") +
             value("PlugName", "SSL G-Channel Stereo") + value("UniqueId", "1398162227") +
             value("IsShellClient", "true")) +
        vst3(value("Name", "Pro-Q 3") + uid("1925503857", "2051884442", "-1182903948", "1568977821")) +
        au(value("ComponentType", "1635085670") + value("ComponentSubType", "1179398768") +
           value("ComponentManufacturer", "1180787270") + value("Name", "FF Pro-L 2") +
           value("Manufacturer", "FabFilter")) +
        vst2("");
    EXPECT_EQ(read(live_set(devices)),
              (std::vector<FxReference>{vst2_path, vst2_file_name, shell, vst3_signed, audio_unit, bare}));
}

TEST(AbletonSet, Vst3ClassIdRepeatedInThePresetCountsOnce)
{
    const std::string ids = uid("1098019957", "1096173907", "1735549294", "1349676899");
    const auto both = read(live_set(vst3(value("Name", "Efx FRAGMENTS") + ids, ids)));
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].vst3_guid, "41727475415649536772616E50726F63");

    // Only the preset's: taken, still once.
    const auto preset_only = read(live_set(vst3(value("Name", "Efx FRAGMENTS"), ids)));
    ASSERT_EQ(preset_only.size(), 1u);
    EXPECT_EQ(preset_only[0].vst3_guid, "41727475415649536772616E50726F63");

    // A field that is no number leaves the class ID out, the name kept.
    const auto broken = read(live_set(vst3(value("Name", "X") + uid("1", "2", "three", "4"))));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_FALSE(broken[0].vst3_guid);
    EXPECT_EQ(broken[0].name, "X");
}

TEST(AbletonSet, RacksInRacksAreReadInDocumentOrder)
{
    const auto named = [](const std::string& name) { return vst2(value("PlugName", name)); };
    const std::string devices =
        named("a") + rack(named("b") + rack(named("c") + rack(named("d"))) + named("e")) + named("f");
    std::vector<std::string> names;
    for (const FxReference& reference : read(live_set(devices))) {
        names.push_back(reference.name.value_or(""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(AbletonSet, PlainXmlAndEveryLiveVersionFrom8To12)
{
    const std::string devices = vst2(value("PlugName", "Massive"));
    for (const std::string version : {"8.1_226", "9.5_327", "10.0_377", "11.0_433", "12.0_12300"}) {
        const std::string text = live_set(devices, version);
        const auto compressed = read_ableton_set_references(gzip(text));
        const auto plain = read_ableton_set_references(text);
        const auto with_bom = read_ableton_set_references("\xEF\xBB\xBF" + text);
        ASSERT_TRUE(compressed && plain && with_bom) << version;
        EXPECT_EQ(compressed->size(), 1u) << version;
        EXPECT_EQ(*plain, *compressed) << version;
        EXPECT_EQ(*with_bom, *compressed) << version;
    }
    // gzip members one after the other read as one stream, as gzip does.
    const std::string text = live_set(devices);
    const auto split = read_ableton_set_references(gzip(text.substr(0, 100)) + gzip(text.substr(100)));
    ASSERT_TRUE(split) << split.error();
    EXPECT_EQ(split->size(), 1u);
}

TEST(AbletonSet, UnreadableSetsSayWhy)
{
    const std::string good = live_set(vst2(value("PlugName", "Massive")));
    const std::string compressed = gzip(good);
    std::string deep;
    for (int i = 0; i < 1100; ++i) {
        deep += "<Group>";
    }
    deep += vst2("");
    for (int i = 0; i < 1100; ++i) {
        deep += "</Group>";
    }
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "Empty file"},
        {"junk", "junk\n", "Not an Ableton Live set: neither gzip-compressed nor XML"},
        {"gzip cut short", compressed.substr(0, compressed.size() / 2),
         "Damaged: the compressed stream ends early"},
        {"bytes after the stream", compressed + "garbage",
         "Damaged: data after the end of the compressed stream"},
        {"gzip header alone", compressed.substr(0, 10), "Damaged: the compressed stream ends early"},
        {"XML cut short", gzip(good.substr(0, good.size() / 2)), "Damaged XML: "},
        {"another root", gzip("<Project version=\"1.0\"/>"),
         "Not an Ableton Live set: its root element is <Project>"},
        {"Live 7", gzip(live_set("", "7.0_140")),
         "Unknown Ableton Live version \"7.0_140\" (Live 8 to 12 are read)"},
        {"Live 13", gzip(live_set("", "13.0_1")),
         "Unknown Ableton Live version \"13.0_1\" (Live 8 to 12 are read)"},
        {"no version", gzip("<Ableton><LiveSet/></Ableton>"),
         "Unknown Ableton Live version \"\" (Live 8 to 12 are read)"},
        {"nested too deep", gzip(live_set(deep)), "XML nested deeper than 1024 levels"},
    };
    for (const auto& c : cases) {
        const auto read = read_ableton_set_references(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_TRUE(read.error().starts_with(c.reason)) << c.name << ": " << read.error();
    }
}

TEST(AbletonSet, DecompressionStopsAtItsLimit)
{
    // 8 MiB of zeros from a few KiB: a small bomb against a 1 MiB limit.
    const std::string zeros(std::size_t{8} << 20, '\0');
    const std::string bomb = gzip(zeros);
    ASSERT_LT(bomb.size(), std::size_t{64} << 10);
    std::string out;
    std::string error;
    ASSERT_FALSE(gunzip_bounded(bomb, std::size_t{1} << 20, out, error));
    EXPECT_EQ(error, "Decompresses to more than 1 MiB, the largest document read");
    ASSERT_TRUE(
        gunzip_bounded(gzip(std::string(std::size_t{1} << 20, 'x')), std::size_t{1} << 20, out, error))
        << error;
    EXPECT_EQ(out.size(), std::size_t{1} << 20);
    EXPECT_EQ(decompressed_size_limit, std::size_t{512} << 20);
}

TEST(AbletonSet, TinyElementsByTheMillionAreRefusedBeforeTheyAreParsed)
{
    // 130 KB of gzip that inflates to millions of "<a/>": the parsed tree
    // would take many times the text.
    constexpr std::size_t element_limit = std::size_t{16} << 20; // the XML reader's
    std::string elements = "<Ableton MinorVersion=\"11.0_433\">";
    for (std::size_t i = 0; i < element_limit; ++i) {
        elements += "<a/>";
    }
    elements += "</Ableton>";
    const auto read = read_ableton_set_references(gzip(elements));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("more than 16777216 elements"), std::string::npos) << read.error();
}

} // namespace
} // namespace vireloup
