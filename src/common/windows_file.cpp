#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <windows.h>

namespace vireloup {

std::expected<std::string, int> read_windows_file(const std::wstring& path, WindowsFileKind kind,
                                                  std::uint64_t limit)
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
    std::string bytes;
    try {
        const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        if (error == 0 && type == FILE_TYPE_DISK && size > limit) {
            error = EFBIG;
        }
        if (error == 0 && type == FILE_TYPE_DISK) {
            bytes.reserve(static_cast<std::size_t>(size) + 1);
        }
        char buffer[65536];
        while (error == 0) {
            DWORD got = 0;
            if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
                const DWORD code = GetLastError();
                if (code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF) {
                    error = errno_from_windows(code);
                }
                break;
            }
            if (got == 0) {
                break;
            }
            bytes.append(buffer, got);
            if (bytes.size() > limit) {
                error = EFBIG;
            }
        }
    } catch (const std::exception&) { // bad_alloc, length_error
        error = ENOMEM;
    }
    CloseHandle(handle);
    if (error != 0) {
        return std::unexpected(error);
    }
    return bytes;
}

} // namespace vireloup
