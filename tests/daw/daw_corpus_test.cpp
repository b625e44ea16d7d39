// The real projects of other DAWs kept beside the repository
// (../shared/corpus/other-daws, or the folder VIRELOUP_SHARED_DIR names in
// the environment): each file's references as written down once, by
// reading its XML with another XML reader (Python's ElementTree; the
// Studio One files, which it refuses, by their classInfo lines), not by
// running these readers. Skipped where the files are not.

#include "daw/daw_project.hpp"
#include "daw_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vireloup {
namespace {

namespace fs = std::filesystem;

fs::path corpus_folder()
{
    const char* shared = std::getenv("VIRELOUP_SHARED_DIR");
    return fs::path(shared != nullptr ? shared : VIRELOUP_SHARED_DIR) / "corpus" / "other-daws";
}

// "VST2 name | ID", "VST3 name | class ID", "AU Vendor: Name | codes",
// "CLAP name | ID"; Studio One's by its subCategory ("VST3 name | class ID").
std::string described(const FxReference& reference)
{
    const std::string name = reference.name.value_or("");
    switch (reference.standard) {
    case PluginStandard::Vst2:
        return "VST2 " + name + " | " + reference.unique_id.value_or("-");
    case PluginStandard::Vst3:
        return "VST3 " + name + " | " + reference.vst3_guid.value_or("-");
    case PluginStandard::Clap:
        return "CLAP " + name + " | " + reference.clap_id.value_or("-");
    case PluginStandard::AudioUnit:
        return "AU " + reference.file.value_or(name) + " | " + reference.au_codes.value_or("-");
    case PluginStandard::Unstated:
        break;
    }
    return "? " + name;
}

struct CorpusFile {
    const char* path;
    std::vector<std::string> references;
    bool unreadable = false;
};

// clang-format off
const std::vector<CorpusFile> corpus = {
    {"als/100goals__Ableton-Untitled-Project__Untitled.als",
     {"VST2 Vari Comp | 1315513403",
      "VST2 VC 160 | 1315513394",
      "VST2 VC 76 | 1315513396",
      "VST2 Vari Comp | 1315513403",
      "VST2 Vari Comp | 1315513403"}},
    {"als/BaronVasDeferens__UnsoundExperiments__i think we should destroy.als",
     {"VST2 Serum_x64 | 1483109208"}},
    {"als/BillMoriarty__song-glitchy__glitchy.als",
     {"AU iZotope: Ozone 8 | 1635083896 1517178680 1767535728"}},
    {"als/Boomstam__smeerlappen__Smeerlappen.als",
     {"VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "AU Native Instruments: Guitar Rig 5 FX | 1635083896 1315522357 760105261"}},
    {"als/DangarStu__Belafonte__Esteban.als",
     {"AU IK Multimedia: Syntronik | 1635085685 1400466225 1231777133"}},
    {"als/DangarStu__Belafonte__Ring Tone.als",
     {"AU Native Instruments: Kontakt | 1635085685 1315513412 760105261",
      "AU Native Instruments: Kontakt | 1635085685 1315513412 760105261"}},
    {"als/Drpulti__abltn1__nice dong.als",
     {"AU Output: Portal | 1635083896 1347572812 1333097584",
      "AU Native Instruments: Phasis | 1635083896 1315513418 760105261",
      "AU Infected Mushroom: Wider | 1635083896 1349932914 1347180114",
      "AU Xfer Records: Serum | 1635085685 1483109208 1481000274"}},
    {"als/Drpulti__abltn1__osa_1.als",
     {"AU FabFilter: FF Pro-L 2 | 1635085670 1179398768 1180787270",
      "AU Arturia: Rev PLATE-140 | 1635085670 1382371436 1098019957",
      "AU Valhalla DSP, LLC: ValhallaRoom | 1635083896 1383429485 1866754414",
      "AU Arturia: Pigments | 1635085685 1264677937 1098019957",
      "AU Infected Mushroom: Wider | 1635083896 1349932914 1347180114",
      "AU Arturia: Pigments | 1635085685 1264677937 1098019957",
      "AU Infected Mushroom: Wider | 1635083896 1349932914 1347180114"}},
    {"als/FrancoCerone__ElektroWaveEP__Ep__Char__CharEP.als",
     {"AU Pioneer Corporation: RMX-1000 Plug-in | 1635085670 909342512 1349087086",
      "VST2 iZotope Stutter Edit | 1767527237"}},
    {"als/FrancoCerone__ElektroWaveEP__Ep__Everest__EverestEP.als",
     {"VST2 RMX-1000 Plug-in | 909342512",
      "VST2 Massive | 1315523937",
      "VST2 Massive | 1315523937",
      "VST2 Massive | 1315523937",
      "VST2 Massive | 1315523937",
      "VST2 RMX-1000 Plug-in | 909342512",
      "VST2 iZotope Stutter Edit | 1767527237",
      "VST2 RMX-1000 Plug-in | 909342512",
      "VST2 RMX-1000 Plug-in | 909342512"}},
    {"als/FrancoCerone__ElektroWaveEP__Ep__George__GeorgeEP.als",
     {"AU Native Instruments: Massive | 1635085685 1315523937 760105261",
      "VST2 Massive | 1315523937",
      "VST2 Massive | 1315523937"}},
    {"als/FrancoCerone__ElektroWaveEP__Ep__Movements__Movements.als",
     {"VST2 Looperator | 1935830065",
      "VST2 RMX-1000 Plug-in | 909342512",
      "VST2 iZotope Stutter Edit | 1767527237",
      "VST2 RMX-1000 Plug-in | 909342512",
      "VST2 RMX-1000 Plug-in | 909342512"}},
    {"als/FrancoCerone__ElektroWaveEP__singoli__Drake__24022016buono.als",
     {"VST2 RMX-1000 Plug-in | 909342512",
      "VST2 iZotope Stutter Edit | 1767527237",
      "VST2 RMX-1000 Plug-in | 909342512"}},
    {"als/Hazamanaz__PB_Record__PB record search.als",
     {"VST2 Guitar Rig 5 | 1315522357",
      "VST2 Guitar Rig 5 | 1315522357",
      "VST2 FireBird | 1412580930",
      "VST2 EZmix | 1702522232",
      "VST2 EZmix | 1702522232"}},
    {"als/KaiMohr__beatz__beats Project__Me Rehúso-remix Project__Me Rehúso-remix.als",
     {"VST2 Guitar Rig 5 | 1315522357"}},
    {"als/KaiMohr__beatz__beats Project__attaention Project__attaention.als",
     {"VST2 Guitar Rig 5 | 1315522357",
      "VST2 Reaktor5 | 1315525173",
      "VST2 FM8 | 1315530296",
      "VST2 Kontakt 5 | 1315524405",
      "VST2 Guitar Rig 5 | 1315522357"}},
    {"als/KaiMohr__beatz__beats Project__beats.als",
     {"VST2 Reaktor5 | 1315525173",
      "VST2 Reaktor5 | 1315525173",
      "VST2 Absynth 5 | 1131179317",
      "VST2 Kontakt 5 | 1315524405",
      "VST2 Reaktor5 | 1315525173",
      "VST2 Reaktor5 | 1315525173"}},
    {"als/KaiMohr__beatz__spoonRevange Project__spoonRevange.als",
     {"VST2 Guitar Rig 5 | 1315522357",
      "VST2 Kontakt 5 | 1315524405",
      "VST2 Kontakt 5 | 1315524405",
      "VST2 Kontakt 5 | 1315524405"}},
    {"als/KaiMohr__beatz__utopia-1 Project__utopia.als",
     {"VST2 Kontakt 5 | 1315524405",
      "VST2 Kontakt 5 | 1315524405"}},
    {"als/MenkeTechnologies__AbletonLiveTemplates__Untitled.als",
     {"VST2 Spire | 1399875954",
      "VST2 Spire | 1399875954",
      "VST2 Massive | 1315523937",
      "AU u-he: Zebra2 | 1635085685 1397572658 1430808152",
      "AU ArtsAcoustic: ArtsAcoustic Reverb | 1635083896 1633776225 1094799970",
      "VST2 Voxengo SPAN | 880176950"}},
    {"als/MenkeTechnologies__AbletonLiveTemplates__default-edm.als",
     {"VST2 Spire | 1399875954",
      "VST2 Massive | 1315523937",
      "AU u-he: Zebra2 | 1635085685 1397572658 1430808152",
      "AU ArtsAcoustic: ArtsAcoustic Reverb | 1635083896 1633776225 1094799970",
      "VST2 Voxengo SPAN | 880176950"}},
    {"als/MenkeTechnologies__AbletonLiveTemplates__edmFastJM.als",
     {"VST3 Efx FRAGMENTS | 41727475415649536772616E50726F63",
      "VST3 Efx FRAGMENTS | 41727475415649536772616E50726F63",
      "VST2 Massive | 1315523937",
      "AU LennarDigital: Sylenth1 | 1635085685 1937337393 1280197703",
      "AU Subsonic Labs: Wolfram | 1635083896 1466920038 1400196193",
      "VST2 Massive | 1315523937",
      "AU LennarDigital: Sylenth1 | 1635085685 1937337393 1280197703",
      "AU Subsonic Labs: Wolfram | 1635083896 1466920038 1400196193",
      "VST2 Spire-1.5 | 1399878194",
      "VST2 Spire-1.5 | 1399878194",
      "VST2 Massive | 1315523937",
      "AU u-he: Zebra2 | 1635085685 1397572658 1430808152",
      "VST3 MAutoEqualizer | 4D656C646170726F4D41657E4D41657E",
      "AU ArtsAcoustic: ArtsAcoustic Reverb | 1635083896 1633776225 1094799970",
      "VST3 MAutoEqualizer | 4D656C646170726F4D41657E4D41657E",
      "VST3 Ozone 10 | 5653545A6E4F5A4F7A6F6E652050726F",
      "VST3 MStereoScope | 4D656C646170726F4D5353634D535363",
      "VST3 MOscilloscope | 4D656C646170726F4D4F73534D4F7353"}},
    {"als/MenkeTechnologies__AbletonLiveTemplates__edmJM.als",
     {"VST3 Efx FRAGMENTS | 41727475415649536772616E50726F63",
      "VST3 Efx FRAGMENTS | 41727475415649536772616E50726F63",
      "VST2 Massive | 1315523937",
      "AU LennarDigital: Sylenth1 | 1635085685 1937337393 1280197703",
      "AU Subsonic Labs: Wolfram | 1635083896 1466920038 1400196193",
      "VST2 Massive | 1315523937",
      "AU LennarDigital: Sylenth1 | 1635085685 1937337393 1280197703",
      "AU Subsonic Labs: Wolfram | 1635083896 1466920038 1400196193",
      "VST2 Spire-1.5 | 1399878194",
      "VST2 Spire-1.5 | 1399878194",
      "VST2 Massive | 1315523937",
      "AU u-he: Zebra2 | 1635085685 1397572658 1430808152",
      "VST3 MAutoEqualizer | 4D656C646170726F4D41657E4D41657E",
      "AU ArtsAcoustic: ArtsAcoustic Reverb | 1635083896 1633776225 1094799970",
      "VST3 Ozone 10 | 5653545A6E4F5A4F7A6F6E652050726F",
      "VST3 MStereoScope | 4D656C646170726F4D5353634D535363",
      "VST3 MOscilloscope | 4D656C646170726F4D4F73534D4F7353"}},
    {"als/antoinefortin__soundvault__fo.als",
     {"VST2 Guitar Rig 5 | 1315522357"}},
    {"als/bgamut__ableton__template.als",
     {"VST2 Massive | 1315523937",
      "VST2 Massive | 1315523937",
      "VST2 Massive | 1315523937",
      "AU squwbs: squwbs | 1635083896 1248290679 1298230901"}},
    {"als/charleswhollien__softwaredefinedsong__Software defined talk.als",
     {"VST2 MPC64 | 1299211094"}},
    {"als/giojacuzzi__ableton-test__Untitled Project__Untitled.als",
     {"AU Valhalla DSP, LLC: ValhallaPlate | 1635083896 1886151028 1866754414",
      "AU Native Instruments: Guitar Rig 5 FX | 1635083896 1315522357 760105261"}},
    {"als/offlinemark__dawtool__tests__als__L12-automation.als",
     {}},
    {"als/offlinemark__dawtool__tests__als__empty.als", {}, true},
    {"als/offlinemark__dawtool__tests__als__junk.als", {}, true},
    {"als/offlinemark__dawtool__tests__als__live9__live9-patch-2-0point.als",
     {"AU FabFilter: FF Saturn | 1635085670 1179869556 1180787270",
      "AU FabFilter: FF Pro-Q 2 | 1635085670 1179726448 1180787270",
      "AU FabFilter: FF Pro-Q 2 | 1635085670 1179726448 1180787270",
      "AU iZotope: iZotope Ozone 7 | 1635083896 1517178679 1767535728",
      "AU FabFilter: FF Pro-L | 1635085670 1179667570 1180787270"}},
    {"dawproject/bitwig__dawproject__src__test-data__0.1__bitwig__sends.dawproject", {}, true},
    {"dawproject/bitwig__dawproject__src__test-data__0.1__bitwig__test3x.dawproject", {}, true},
    {"dawproject/hifa-lang__dawproject__tests__data__canon.dawproject",
     {}},
    {"dawproject/perivar__dawproject-typescript__src__dawproject_examples____tests____dawproject-tests__test-complex.dawproject",
     {"VST3 Limiter | -"}},
    {"dawproject/perivar__dawproject-typescript__src__dawproject_examples____tests____dawproject-tests__testfile.dawproject",
     {}},
    {"dawproject/perivar__dawproject-typescript__src__dawproject_examples____tests____dawproject-tests__testfile2.dawproject",
     {"VST3 Limiter | -"}},
    {"song/ChefyHase__Be-With-You__Be With You.song",
     {"VST3 Ozone 8 Elements | 5653545A6E456C4F7A6F6E6520382045",
      "VST3 iZotope Alloy 2 | 5653545A6E4132695A6F746F70652041",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 iZotope Alloy 2 | 5653545A6E4132695A6F746F70652041",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 iZotope Alloy 2 | 5653545A6E4132695A6F746F70652041",
      "VST3 iZotope Alloy 2 | 5653545A6E4132695A6F746F70652041",
      "VST3 iZotope Alloy 2 | 5653545A6E4132695A6F746F70652041",
      "VST3 mda Ambience | AF799E3AC94B444AB5B24FD5D3E3F9E4",
      "VST3 Hive | D39D5B69D6AF42FA1234567868495645",
      "VST3 Hive | D39D5B69D6AF42FA1234567868495645"}},
    {"song/paulomouat__StudioOneTools__test-song.song",
     {}},
    {"song/virusnosistema__Going-In-Bastos__going in bastos final.song",
     {}},
};
// clang-format on

TEST(DawCorpus, EachFileGivesTheReferencesWrittenDown)
{
    const fs::path folder = corpus_folder();
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << folder << " is not there";
    }
    std::size_t references = 0;
    for (const CorpusFile& file : corpus) {
        const fs::path path = folder / fs::u8path(file.path);
        const auto read = read_daw_project_references(path.string());
        if (file.unreadable) {
            EXPECT_FALSE(read) << file.path;
            continue;
        }
        ASSERT_TRUE(read) << file.path << ": " << read.error();
        std::vector<std::string> found;
        for (const FxReference& reference : *read) {
            EXPECT_EQ(reference.line, 0u);
            found.push_back(described(reference));
        }
        EXPECT_EQ(found, file.references) << file.path;
        references += found.size();
    }
    EXPECT_EQ(references, 150u);
}

} // namespace
} // namespace vireloup
