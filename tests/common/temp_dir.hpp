/*
 * Gives tests a scratch folder that lives as long as its TempDir object, and reads and writes
 * whole files as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include <stdlib.h>

namespace vireloup::testing {

// Makes a fresh folder under /tmp (the temporary folder on Windows); "" when it cannot.
inline std::string make_temp_dir()
{
#if defined(_WIN32)
    std::random_device random;
    const auto made = std::filesystem::temp_directory_path() / ("vireloup-test-" + std::to_string(random()));
    // create_directory gives false for a folder that already exists, so a repeated number yields
    // "" and not a folder in use.
    return std::filesystem::create_directory(made) ? made.generic_string() : std::string();
#else
    // mkdtemp replaces the six X in place, so the string must be writable, and afterwards it holds
    // the real path.
    std::string pattern = "/tmp/vireloup-test-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
#endif
}

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir() : path_(make_temp_dir()) {}
    ~TempDir()
    {
        std::error_code ignored;
        // A test may have taken away the permissions needed to empty the folder. Errors go to a
        // variable, since an exception leaving a destructor would end the program.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // The names in the folder itself.
    [[nodiscard]] std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

private:
    std::string path_;
};

// Gives "" for a file that cannot be opened, the same as for an empty one.
inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces earlier contents. The stream is a temporary, so the file is closed when the statement
// ends.
inline void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace vireloup::testing
