#include "reaper/resource_folder.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vireloup {
namespace {

EnvironmentLookup environment(std::map<std::string, std::string, std::less<>> values)
{
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

TEST(ResourceFolderTest, AsReaperPlacesItOnEachSystem)
{
    struct Case {
        Platform platform;
        std::map<std::string, std::string, std::less<>> variables;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {Platform::Linux, {{"HOME", "/home/ann"}}, "/home/ann/.config/REAPER"},
        {Platform::Linux, {{"HOME", "/home/ann/"}, {"XDG_CONFIG_HOME", "/cfg/"}}, "/cfg/REAPER"},
        {Platform::Linux, {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}}, "/home/ann/.config/REAPER"},
        {Platform::Linux,
         {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "relative"}},
         "/home/ann/.config/REAPER"},
        {Platform::Linux, {}, std::nullopt},
        {Platform::MacOS,
         {{"HOME", "/Users/ann"}, {"XDG_CONFIG_HOME", "/cfg"}},
         "/Users/ann/Library/Application Support/REAPER"},
        {Platform::MacOS, {{"HOME", ""}}, std::nullopt},
        {Platform::Windows,
         {{"APPDATA", "C:\\Users\\ann\\AppData\\Roaming"}, {"HOME", "C:/x"}},
         "C:\\Users\\ann\\AppData\\Roaming\\REAPER"},
        {Platform::Windows,
         {{"APPDATA", "C:/Users/ann/AppData/Roaming/"}},
         "C:\\Users\\ann\\AppData\\Roaming\\REAPER"},
        {Platform::Windows, {{"HOME", "C:/Users/ann"}}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(default_resource_folder(test.platform, environment(test.variables)), test.expected)
            << static_cast<int>(test.platform) << " " << test.expected.value_or("(none)");
    }
}

TEST(ResourceFolderTest, APortableInstallKeepsItBesideTheProgram)
{
    const EnvironmentLookup home = environment({{"HOME", "/home/ann"}, {"APPDATA", "C:\\AppData"}});
    EXPECT_EQ(default_resource_folder(Platform::Windows, home, ReaperProgram{"D:/REAPER/", true}),
              "D:\\REAPER");
    EXPECT_EQ(default_resource_folder(Platform::Linux, home, ReaperProgram{"/opt/REAPER", true}),
              "/opt/REAPER");
    EXPECT_EQ(default_resource_folder(Platform::Linux, home, ReaperProgram{"/opt/REAPER", false}),
              "/home/ann/.config/REAPER");
}

} // namespace
} // namespace vireloup
