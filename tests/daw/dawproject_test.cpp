// DAWproject files written for the test: each plug-in element and ID form,
// devices nested in devices, the draft and other versions, and damaged or
// hostile archives.

#include "daw/bounded_inflate.hpp"
#include "daw/dawproject.hpp"
#include "daw/zip_archive.hpp"
#include "daw_fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using testing::make_zip;
using testing::ZipEntry;

std::string project_xml(const std::string& devices, const std::string& version = "1.0")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Project version=\"" + version +
           "\"><Application name=\"Bitwig Studio\" version=\"5.0\"/><Structure><Track name=\"T\"><Channel "
           "role=\"regular\"><Devices>" +
           devices + "</Devices></Channel></Track></Structure></Project>\n";
}

std::string dawproject(const std::string& xml)
{
    return make_zip({{"metadata.xml", "<MetaData/>"}, {"project.xml", xml}});
}

FxReference expected(PluginStandard standard, const char* tag, const char* name, const char* vendor)
{
    FxReference reference;
    reference.tag = tag;
    reference.format = ProjectFormat::DawProject;
    reference.standard = standard;
    reference.name = name;
    if (*vendor != '\0') {
        reference.vendor = vendor;
    }
    return reference;
}

TEST(DawProject, EachPluginElementAndIdForm)
{
    FxReference vst2_decimal = expected(PluginStandard::Vst2, "VST", "ReaComp", "Cockos");
    vst2_decimal.unique_id = "1919247213";
    FxReference vst2_code = expected(PluginStandard::Vst2, "VST", "Serum", "Xfer Records");
    vst2_code.unique_id = "1483109208"; // "XfsX"
    FxReference vst3_bare = expected(PluginStandard::Vst3, "VST", "Pro-Q 3", "FabFilter");
    vst3_bare.vst3_guid = "72C4DB717A4D459AB97E51745D84B39D";
    FxReference vst3_guid = expected(PluginStandard::Vst3, "VST", "Pro-Q 3", "FabFilter");
    vst3_guid.vst3_guid = "72C4DB717A4D459AB97E51745D84B39D";
    FxReference clap = expected(PluginStandard::Clap, "CLAP", "Surge XT", "Surge Synth Team");
    clap.clap_id = "org.surge-synth-team.surge-xt";
    FxReference audio_unit = expected(PluginStandard::AudioUnit, "AU", "FF Pro-L 2", "FabFilter");
    audio_unit.file = "FabFilter: FF Pro-L 2";
    audio_unit.file_name = "FabFilter: FF Pro-L 2";
    audio_unit.au_codes = "1635085670 1179398768 1180787270";
    FxReference audio_unit_decimal = audio_unit;
    FxReference odd_id = expected(PluginStandard::Vst3, "VST", "Limiter", ""); // no usable ID

    const std::string devices =
        "<Vst2Plugin deviceID=\"1919247213\" deviceName=\"ReaComp\" deviceVendor=\"Cockos\" "
        "deviceRole=\"audioFX\"/>"
        "<Vst2Plugin deviceID=\"XfsX\" deviceName=\"Serum\" deviceVendor=\"Xfer Records\"/>"
        "<Vst3Plugin deviceID=\"72c4db717a4d459ab97e51745d84b39d\" deviceName=\"Pro-Q 3\" "
        "deviceVendor=\"FabFilter\"/>"
        "<Vst3Plugin deviceID=\"{72C4DB71-7A4D-459A-B97E-51745D84B39D}\" deviceName=\"Pro-Q 3\" "
        "deviceVendor=\"FabFilter\"/>"
        "<ClapPlugin deviceID=\"org.surge-synth-team.surge-xt\" deviceName=\"Surge XT\" "
        "deviceVendor=\"Surge Synth Team\"/>"
        "<AuPlugin deviceID=\"aumf:FL2p:FabF\" deviceName=\"FF Pro-L 2\" deviceVendor=\"FabFilter\"/>"
        "<AuPlugin deviceID=\"1635085670 1179398768 1180787270\" deviceName=\"FF Pro-L 2\" "
        "deviceVendor=\"FabFilter\"/>"
        "<Vst3Plugin id=\"id5\" deviceRole=\"audioFX\" deviceName=\"Limiter\" loaded=\"true\"><State "
        "path=\"plugin-states/1.vstpreset\"/></Vst3Plugin>"
        "<BuiltinDevice deviceID=\"468bc14b-b2e7-45a1-9666-e83117fe404e\" deviceName=\"Sampler\"/>"
        "<Equalizer deviceName=\"EQ+\"/><Compressor deviceName=\"Compressor\"/>";
    const auto references = read_dawproject_references(dawproject(project_xml(devices)));
    ASSERT_TRUE(references) << references.error();
    EXPECT_EQ(*references, (std::vector<FxReference>{vst2_decimal, vst2_code, vst3_bare, vst3_guid, clap,
                                                     audio_unit, audio_unit_decimal, odd_id}));
}

TEST(DawProject, DevicesInsideDevicesAndStoredEntries)
{
    const std::string nested =
        "<Vst3Plugin deviceID=\"{72C4DB71-7A4D-459A-B97E-51745D84B39D}\" deviceName=\"Outer\"><Devices>"
        "<ClapPlugin deviceID=\"com.u-he.Diva\" deviceName=\"Inner\"/></Devices></Vst3Plugin>";
    const std::string archive = make_zip(
        {{"project.xml", project_xml(nested), false}, {"audio/a.wav", std::string(1000, 'a'), false}});
    const auto references = read_dawproject_references(archive);
    ASSERT_TRUE(references) << references.error();
    ASSERT_EQ(references->size(), 2u);
    EXPECT_EQ((*references)[0].name, "Outer");
    EXPECT_EQ((*references)[1].clap_id, "com.u-he.Diva");
}

TEST(DawProject, UnreadableFilesSayWhy)
{
    const std::string xml = project_xml("<ClapPlugin deviceID=\"x\" deviceName=\"y\"/>");
    const std::string good = dawproject(xml);
    ZipEntry encrypted{"project.xml", xml};
    encrypted.flags = 1;
    ZipEntry bzip2{"project.xml", xml};
    bzip2.method_override = 12;
    ZipEntry lying{"project.xml", xml, false};
    lying.stated_size = 10; // a stored entry longer than it says
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "Empty file"},
        {"not a ZIP", "<Project version=\"1.0\"/>", "Not a DAWproject file: Not a ZIP archive"},
        {"cut short", good.substr(0, good.size() / 2), "Not a DAWproject file: Damaged ZIP archive"},
        {"draft", make_zip({{"metadata.json", "{}"}, {"project.json", "{}"}}),
         "A DAWproject draft (project.json) from before version 1.0, which is not read"},
        {"no project.xml", make_zip({{"other.xml", "<a/>"}}),
         "Not a DAWproject file: the ZIP archive holds no project.xml"},
        {"encrypted", make_zip({encrypted}), "\"project.xml\" is encrypted"},
        {"another method", make_zip({bzip2}),
         "\"project.xml\" is compressed by a method other than deflate (12)"},
        {"version 2", dawproject(project_xml("", "2.0")), "Unknown DAWproject version \"2.0\" (1.x is read)"},
        {"another root", dawproject("<Song/>"),
         "Not a DAWproject file: project.xml's root element is <Song>"},
        {"damaged XML", dawproject(xml.substr(0, xml.size() / 2)), "project.xml: Damaged XML: "},
        {"stated size too small", make_zip({lying}), "Damaged ZIP archive: \"project.xml\""},
    };
    for (const auto& c : cases) {
        const auto read = read_dawproject_references(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_TRUE(read.error().starts_with(c.reason) || read.error().find(c.reason) != std::string::npos)
            << c.name << ": " << read.error();
    }
}

TEST(DawProject, AZipBombStopsAtTheLimit)
{
    // 8 MiB of spaces deflate to a few KiB; read against a 1 MiB limit.
    std::string xml = "<Project version=\"1.0\">";
    xml.append((std::size_t{8} << 20) - xml.size(), ' ');
    auto archive_bytes = make_zip({{"project.xml", xml}});
    ASSERT_LT(archive_bytes.size(), std::size_t{64} << 10);
    std::string out;
    std::string error;
    const auto archive = ZipArchive::open(archive_bytes, error);
    ASSERT_TRUE(archive) << error;
    ASSERT_FALSE(archive->read("project.xml", std::size_t{1} << 20, out, error));
    EXPECT_EQ(error, "Decompresses to more than 1 MiB, the largest document read");

    // A stated size smaller than the data: minizip stops there, and the
    // checksum tells the entry is not whole.
    ZipEntry small_stated{"project.xml", xml};
    small_stated.stated_size = 100;
    const std::string lying_bytes = make_zip({small_stated});
    const auto lying = ZipArchive::open(lying_bytes, error);
    ASSERT_TRUE(lying) << error;
    ASSERT_FALSE(lying->read("project.xml", std::size_t{1} << 20, out, error));
    EXPECT_TRUE(error.starts_with("Damaged ZIP archive: \"project.xml\" cannot be")) << error;
}

} // namespace
} // namespace vireloup
