#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>
#include <windows.h>

namespace vireloup {

std::expected<WindowsFileReader, int> WindowsFileReader::open(const std::wstring& path, WindowsFileKind kind)
{
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(errno_from_windows(GetLastError()));
    }
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    int error = 0;
    if (type == FILE_TYPE_DISK) {
        if (!GetFileInformationByHandle(handle, &info)) {
            error = errno_from_windows(GetLastError());
        } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = EISDIR;
        }
    } else if (kind == WindowsFileKind::regular ||
               (kind == WindowsFileKind::regular_or_pipe && type != FILE_TYPE_PIPE)) {
        error = not_a_regular_file_error;
    }
    if (error != 0) {
        CloseHandle(handle);
        return std::unexpected(error);
    }
    const std::uint64_t size =
        type == FILE_TYPE_DISK ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
                               : 0;
    return WindowsFileReader(handle, size);
}

WindowsFileReader::WindowsFileReader(WindowsFileReader&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), size_(other.size_)
{
}

WindowsFileReader::~WindowsFileReader()
{
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
    }
}

std::expected<std::size_t, int> WindowsFileReader::read(char* data, std::size_t size)
{
    constexpr std::size_t largest_read = std::size_t{1} << 30;
    std::size_t filled = 0;
    while (filled < size) {
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(std::min(size - filled, largest_read));
        if (!ReadFile(handle_, data + filled, wanted, &got, nullptr)) {
            const DWORD code = GetLastError();
            if (code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF) {
                return std::unexpected(errno_from_windows(code));
            }
            break;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    return filled;
}

std::expected<std::string, int> read_windows_file(const std::wstring& path, WindowsFileKind kind,
                                                  std::uint64_t limit)
{
    auto file = WindowsFileReader::open(path, kind);
    if (!file) {
        return std::unexpected(file.error());
    }
    if (file->size() > limit) {
        return std::unexpected(EFBIG);
    }
    std::string bytes;
    try {
        if (file->size() > 0) {
            bytes.reserve(static_cast<std::size_t>(file->size()) + 1);
        }
        char buffer[65536];
        for (;;) {
            const auto got = file->read(buffer, sizeof buffer);
            if (!got) {
                return std::unexpected(got.error());
            }
            bytes.append(buffer, *got);
            if (bytes.size() > limit) {
                return std::unexpected(EFBIG);
            }
            if (*got < sizeof buffer) {
                break;
            }
        }
    } catch (const std::exception&) { // bad_alloc, length_error
        return std::unexpected(ENOMEM);
    }
    return bytes;
}

} // namespace vireloup
