#pragma once

namespace vireloup {

// The desktop systems whose conventions differ for paths, name patterns,
// line endings and opening files. Every rule that depends on the system takes
// one of these as a parameter, so each system's behaviour is testable anywhere.
enum class Platform { Windows, MacOS, Linux };

constexpr Platform host_platform() noexcept
{
#if defined(_WIN32)
    return Platform::Windows;
#elif defined(__APPLE__)
    return Platform::MacOS;
#else
    return Platform::Linux;
#endif
}

enum class LineEnding { Lf, CrLf };

constexpr LineEnding native_line_ending(Platform platform) noexcept
{
    return platform == Platform::Windows ? LineEnding::CrLf : LineEnding::Lf;
}

} // namespace vireloup
