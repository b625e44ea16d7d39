#pragma once

// Windows only: paths travel through the program as UTF-8 and reach the
// system's wide-character calls as UTF-16.

#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// UTF-8 to UTF-16; nothing when the text is not valid UTF-8 (it could only
// name some other file) or holds a NUL byte.
std::optional<std::wstring> to_wide(std::string_view utf8);

// UTF-16 from the system to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string from_wide(std::wstring_view wide);

// The form of a path for a system call: absolute, "/" read as "\\", "." and
// ".." resolved, and marked with "\\?\" ("\\?\UNC\" for a share) so that no
// limit of 260 characters applies. Device names ("NUL", "\\.\pipe\x") keep
// their own form. Nothing when the path is not valid UTF-8 or holds a NUL.
std::optional<std::wstring> system_path(std::string_view utf8);
std::wstring system_path(const std::wstring& wide);

// The errno value that describes a Windows error code, so that failures read
// the same on every system ("No such file or directory").
int errno_from_windows(unsigned long error) noexcept;

} // namespace vireloup
