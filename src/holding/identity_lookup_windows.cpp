#include "holding/holding_place.hpp"

#include "common/path_text.hpp"

#include <windows.h>

namespace vireloup {

namespace {

// A handle that closes itself.
struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE opened) : value(opened) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (value != INVALID_HANDLE_VALUE) {
            CloseHandle(value);
        }
    }
};

// Opens for reading attributes only; folders need backup semantics, and a
// link (reparse point) is opened itself unless followed.
HANDLE open_for_identity(const std::string& path, bool follow)
{
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return CreateFileW(to_fs_path(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

std::optional<BY_HANDLE_FILE_INFORMATION> information(const std::string& path, bool follow)
{
    const Handle handle(open_for_identity(path, follow));
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle.value == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle.value, &info) == 0) {
        return std::nullopt;
    }
    return info;
}

NodeIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class SystemIdentityLookup final : public IdentityLookup {
public:
    [[nodiscard]] std::optional<NodeIdentity> followed(const std::string& path) const override
    {
        const auto info = information(path, true);
        return info ? std::optional(identity_of(*info)) : std::nullopt;
    }
    [[nodiscard]] std::optional<NodeIdentity> own_folder(const std::string& path) const override
    {
        const auto info = information(path, false);
        if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return std::nullopt;
        }
        return identity_of(*info);
    }
    [[nodiscard]] std::optional<std::string> resolved(const std::string& path) const override
    {
        const Handle handle(open_for_identity(path, true));
        if (handle.value == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        std::wstring text(MAX_PATH, L'\0');
        DWORD length =
            GetFinalPathNameByHandleW(handle.value, text.data(), static_cast<DWORD>(text.size()), 0);
        if (length >= text.size()) {
            text.resize(length + 1);
            length = GetFinalPathNameByHandleW(handle.value, text.data(), static_cast<DWORD>(text.size()), 0);
        }
        if (length == 0 || length >= text.size()) {
            return std::nullopt;
        }
        text.resize(length);
        if (text.starts_with(L"\\\\?\\UNC\\")) {
            text = L"\\\\" + text.substr(8);
        } else if (text.starts_with(L"\\\\?\\")) {
            text = text.substr(4);
        }
        return from_fs_path(std::filesystem::path(text));
    }
};

} // namespace

std::unique_ptr<IdentityLookup> system_identity_lookup()
{
    return std::make_unique<SystemIdentityLookup>();
}

} // namespace vireloup
