#include "binary_fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vireloup::testing {

std::string little(std::uint64_t value, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += i < 8 ? static_cast<char>((value >> (8 * i)) & 0xff) : '\0';
    }
    return bytes;
}

std::string big(std::uint64_t value, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = size; i > 0; --i) {
        bytes += i <= 8 ? static_cast<char>((value >> (8 * (i - 1))) & 0xff) : '\0';
    }
    return bytes;
}

std::string utf16(std::string_view ascii)
{
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes + std::string(2, '\0');
}

std::string summary(const FxReference& reference)
{
    const auto field = [](const std::optional<std::string>& value) {
        return value ? *value : std::string("-");
    };
    const char* standards[] = {"unstated", "vst2", "vst3", "clap", "au"};
    return std::string(standards[static_cast<int>(reference.standard)]) + "|" + field(reference.name) + "|" +
           field(reference.vendor) + "|" + field(reference.file_name) + "|" + field(reference.unique_id) +
           "|" + field(reference.vst2_id) + "|" + field(reference.vst3_guid);
}

std::vector<std::string> summaries(const std::vector<FxReference>& references)
{
    std::vector<std::string> lines;
    for (const FxReference& reference : references) {
        lines.push_back(summary(reference));
    }
    return lines;
}

std::string other_daws_corpus()
{
    if (const char* folder = std::getenv("VIRELOUP_OTHER_DAWS"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    return VIRELOUP_OTHER_DAWS_DIR;
}

std::optional<std::string> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace vireloup::testing
