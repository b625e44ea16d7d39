#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <utility>

#ifdef _WIN32
#include "common/windows_file.hpp"
#endif

namespace vireloup {

// The description given for a device, a socket and the like.
inline constexpr const char* not_a_regular_file = "Not a regular file";

// The description given for a path that holds a NUL character, which no
// file's name can.
inline constexpr const char* nul_in_path = "The path holds a NUL character, which no file name can";

// The whole contents of a file (or of a pipe, to its end, once its writer comes) in one buffer sized
// to the file, or the system's description of the failure ("No such file or
// directory", "Is a directory", "Cannot allocate memory"...).
std::expected<std::string, std::string> read_project_file(const std::string& path);

// The same file read in pieces: opened with the same checks, and read into
// buffers the caller gives, so that no buffer grows with the file.
class ProjectFile {
public:
    // The file opened, or the description read_project_file would give.
    static std::expected<ProjectFile, std::string> open(const std::string& path);

    ProjectFile(ProjectFile&& other) noexcept;
    ProjectFile& operator=(ProjectFile&&) = delete;
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;
    ~ProjectFile();

    // Fills data[0, size) as far as the file goes (fewer bytes only at its
    // end), or gives the system's description of the failure.
    std::expected<std::size_t, std::string> read(char* data, std::size_t size);

    // The size of a regular file as the system gave it when opened (it
    // may change since), 0 for a pipe.
    [[nodiscard]] std::size_t size_hint() const noexcept { return size_hint_; }

private:
#ifdef _WIN32
    explicit ProjectFile(WindowsFileReader file) noexcept
        : file_(std::move(file)), size_hint_(static_cast<std::size_t>(file_.size()))
    {
    }
    WindowsFileReader file_;
#else
    ProjectFile(int fd, std::size_t size_hint) noexcept : fd_(fd), size_hint_(size_hint) {}
    int fd_ = -1;
#endif
    std::size_t size_hint_ = 0;
};

} // namespace vireloup
