// Paths as they reach the system's wide-character calls.

#include "common/windows_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vireloup {
namespace {

TEST(WindowsPath, SystemFormIsAbsoluteResolvedAndFreeOfTheLengthLimit)
{
    const struct {
        const char* path;
        const wchar_t* system;
    } cases[] = {
        {"C:\\Audio\\VST\\", L"\\\\?\\C:\\Audio\\VST"},
        {"C:/Audio/./x64/../VST3", L"\\\\?\\C:\\Audio\\VST3"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"\\\\studio\\plugins\\VST\\", L"\\\\?\\UNC\\studio\\plugins\\VST"},
        {"\\\\?\\C:\\Audio\\..\\kept as given", L"\\\\?\\C:\\Audio\\..\\kept as given"},
        {"NUL", L"\\\\.\\NUL"},
        {"C:\\\xce\xa9\\\xe6\x97\xa5\xe6\x9c\xac.rpp", L"\\\\?\\C:\\\u03a9\\\u65e5\u672c.rpp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(system_path(std::string(c.path)), std::wstring(c.system)) << c.path;
    }
}

TEST(WindowsPath, TextThatCannotNameAFileNamesNothing)
{
    EXPECT_FALSE(system_path(std::string("")).has_value());
    EXPECT_FALSE(system_path(std::string("a\xff.rpp")).has_value());   // not UTF-8
    EXPECT_FALSE(system_path(std::string("a\0b.rpp", 7)).has_value()); // a NUL
    EXPECT_EQ(from_wide(to_wide("\xf0\x9f\x8e\xb9 Keys").value()), "\xf0\x9f\x8e\xb9 Keys");
}

} // namespace
} // namespace vireloup
