#pragma once

// Windows only: reading a whole file the way every reader of the program does.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

namespace vireloup {

// What a reader takes: anything (a device or pipe is read to its end), a
// file or a pipe, or a regular file only.
enum class WindowsFileKind { any, regular_or_pipe, regular };

// The errno value given for an entry of a kind the reader does not take.
inline constexpr int not_a_regular_file_error = -1;

// Reads the whole file at `path` (in the system's form, see system_path),
// opened with every sharing flag so that a file another program holds open
// is still read. The error is an errno value (EISDIR for a folder), or
// not_a_regular_file_error. A file of more than `limit` bytes gives EFBIG;
// reading stops as soon as more came.
std::expected<std::string, int> read_windows_file(const std::wstring& path, WindowsFileKind kind,
                                                  std::uint64_t limit = UINT64_MAX);

// The same file opened the same way, read in pieces into the caller's
// buffers. Errors are errno values, or not_a_regular_file_error.
class WindowsFileReader {
public:
    static std::expected<WindowsFileReader, int> open(const std::wstring& path, WindowsFileKind kind);

    WindowsFileReader(WindowsFileReader&& other) noexcept;
    WindowsFileReader& operator=(WindowsFileReader&&) = delete;
    WindowsFileReader(const WindowsFileReader&) = delete;
    WindowsFileReader& operator=(const WindowsFileReader&) = delete;
    ~WindowsFileReader();

    // Fills data[0, size) as far as the file goes: fewer bytes only at its end.
    std::expected<std::size_t, int> read(char* data, std::size_t size);

    // The size of a file on disk when it was opened; 0 for a pipe or device.
    [[nodiscard]] std::uint64_t size() const noexcept { return size_; }

private:
    WindowsFileReader(void* handle, std::uint64_t size) noexcept : handle_(handle), size_(size) {}
    void* handle_; // a HANDLE
    std::uint64_t size_;
};

} // namespace vireloup
