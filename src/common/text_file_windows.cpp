#include "common/descriptor_name.hpp"
#include "common/text_file.hpp"
#include "common/text_file_parts.hpp"
#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <random>
#include <system_error>
#include <windows.h>

namespace vireloup {

namespace {

using text_file_parts::describe;
using text_file_parts::outcome;
using text_file_parts::with_line_endings;
using text_file_parts::write_all;

int last_error() noexcept
{
    return errno_from_windows(GetLastError());
}

long system_write(int fd, const char* data, std::size_t size)
{
    constexpr std::size_t largest = std::size_t{1} << 30;
    return static_cast<long>(::_write(fd, data, static_cast<unsigned>(std::min(size, largest))));
}

// The handle as a C runtime descriptor, which the write call takes; closing
// the descriptor closes the handle.
int descriptor_of(HANDLE handle)
{
    return ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
}

// Writes, flushes to the disk (a device or a pipe has nothing to flush) and
// closes; the handle is closed whatever happens.
int finish_file(HANDLE handle, std::string_view bytes, const WriteCall& write_call)
{
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    const int fd = descriptor_of(handle);
    if (fd < 0) {
        CloseHandle(handle);
        return EBADF;
    }
    int error = write_all(fd, bytes, write_call);
    if (error == 0 && disk && ::_commit(fd) != 0) {
        error = errno;
    }
    if (::_close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

std::wstring parent_of(const std::wstring& path)
{
    return path.substr(0, path.rfind(L'\\'));
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Creates a new, empty file beside `path` with a name nobody else uses.
std::expected<std::pair<HANDLE, std::wstring>, int> create_temporary_beside(const std::wstring& path)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::wstring folder = parent_of(path);
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::wstring candidate = folder + L"\\.vireloup-" + std::to_wstring(random() % 1000000000U) + L".tmp";
        const HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return std::pair{handle, std::move(candidate)};
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            return std::unexpected(last_error());
        }
    }
    return std::unexpected(EEXIST);
}

// Writes the bytes to a temporary file beside `path`, then gives it the name:
// over the existing file (which keeps its attributes and security), or as a
// new one. Returns the temporary file's error, or nothing when it was
// written but could not take the name.
std::optional<int> write_beside(const std::wstring& path, bool replace, std::string_view bytes,
                                const WriteCall& write_call)
{
    auto temporary = create_temporary_beside(path);
    if (!temporary) {
        return replace ? std::nullopt : std::optional<int>(temporary.error());
    }
    const auto& [handle, name] = *temporary;
    const int error = finish_file(handle, bytes, write_call);
    if (error != 0) {
        DeleteFileW(name.c_str());
        return error;
    }
    const bool named = replace ? ReplaceFileW(path.c_str(), name.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                               : MoveFileExW(name.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (named) {
        return 0;
    }
    const int rename_error = last_error();
    DeleteFileW(name.c_str());
    if (!replace) {
        return rename_error;
    }
    return std::nullopt;
}

// Empties the open file and writes it; its earlier contents, when they can be
// read, are put back after a failure.
int write_in_place(const std::wstring& path, HANDLE handle, std::string_view bytes,
                   const WriteCall& write_call)
{
    const auto earlier = read_windows_file(path, WindowsFileKind::regular);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        const int error = last_error();
        CloseHandle(handle);
        return error;
    }
    const int fd = descriptor_of(handle);
    if (fd < 0) {
        CloseHandle(handle);
        return EBADF;
    }
    int error = write_all(fd, bytes, write_call);
    if (error == 0 && ::_commit(fd) != 0) {
        error = errno;
    }
    if (error != 0 && earlier && ::_chsize_s(fd, 0) == 0 && ::_lseeki64(fd, 0, SEEK_SET) == 0) {
        write_all(fd, *earlier, system_write);
    }
    if (::_close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

} // namespace

std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending)
{
    return write_text_file(path, text, line_ending, system_write);
}

std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending, const WriteCall& write_call)
{
    if (path.empty()) {
        return std::unexpected(describe(ENOENT, path));
    }
    const std::string bytes = with_line_endings(text, line_ending);
    // The names a command line uses for its own output ("/dev/stdout") stand
    // for the C runtime's descriptors here too.
    if (const auto descriptor = descriptor_named_by(path, static_cast<long>(GetCurrentProcessId()))) {
        return outcome(write_all(*descriptor, bytes, write_call), path);
    }
    const std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        return std::unexpected(describe(EINVAL, path));
    }

    // The system opens the file for writing first and checks that it may be
    // written; only then is anything done. A read-only file is refused here
    // too, whatever the system lets an administrator do.
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY) {
        return std::unexpected(describe(EACCES, path));
    }
    const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(describe(EISDIR, path));
        }
        if (error != ERROR_FILE_NOT_FOUND) {
            return std::unexpected(describe(errno_from_windows(error), path));
        }
        // A new file: written beside its name and named only when whole.
        return outcome(*write_beside(*wide, false, bytes, write_call), path);
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        // A device or a pipe cannot be replaced; it takes the text directly.
        return outcome(finish_file(handle, bytes, write_call), path);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        const int error = last_error();
        CloseHandle(handle);
        return std::unexpected(describe(error, path));
    }
    // A file with several names, or reached through a link, is written in
    // place so that it stays the same file to its users.
    const bool replaceable = info.nNumberOfLinks == 1 &&
                             (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                             (GetFileAttributesW(wide->c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (replaceable) {
        CloseHandle(handle);
        if (const auto replaced = write_beside(*wide, true, bytes, write_call)) {
            return outcome(*replaced, path);
        }
        const HANDLE again = CreateFileW(wide->c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (again == INVALID_HANDLE_VALUE) {
            return std::unexpected(describe(last_error(), path));
        }
        return outcome(write_in_place(*wide, again, bytes, write_call), path);
    }
    return outcome(write_in_place(*wide, handle, bytes, write_call), path);
}

std::expected<std::string, std::string> read_whole_file(const std::string& path)
{
    const std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        return std::unexpected(describe(path.empty() ? ENOENT : EINVAL, path));
    }
    auto contents = read_windows_file(*wide, WindowsFileKind::any);
    if (!contents) {
        return std::unexpected(describe(contents.error(), path));
    }
    return std::move(*contents);
}

std::expected<std::string, std::string> read_whole_file(const std::string& path, std::size_t limit)
{
    const std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        return std::unexpected(describe(path.empty() ? ENOENT : EINVAL, path));
    }
    auto contents = read_windows_file(*wide, WindowsFileKind::regular, limit);
    if (!contents) {
        return std::unexpected(contents.error() == not_a_regular_file_error
                                   ? path + ": Not a regular file"
                                   : describe(contents.error(), path));
    }
    return std::move(*contents);
}

} // namespace vireloup
