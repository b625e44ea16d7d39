#pragma once

#include "common/platform.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The separator a platform writes between path components.
constexpr char native_separator(Platform platform) noexcept
{
    return platform == Platform::Windows ? '\\' : '/';
}

// The form in which a listed folder begins every path found below it:
// separators turned into the platform's own (Windows reads both slashes,
// other systems only "/"), doubled separators and "." components dropped,
// no trailing separator. Nothing is resolved: ".." and links stay as given.
// A folder that is only "." stays "."; a root stays a root ("/", "C:\\");
// a Windows share keeps its two leading separators ("\\\\server\\share").
std::string native_folder_form(std::string_view folder, Platform platform);

// `relative` (components already joined with the platform's separator) below
// a folder in native form, with exactly one separator between them:
// ("/", "X.dll") -> "/X.dll", ("C:", "X.dll") -> "C:X.dll".
std::string join_below(std::string_view native_folder, std::string_view relative, Platform platform);

// Ends `path` with the platform's separator, as the beginning of the paths
// below a folder, unless it already ends with one or is a bare drive ("C:").
void end_as_folder(std::string& path, Platform platform);

// The shown paths of a walk's entries, as the inventory shows them: the
// listed folder in native form, then the components below it, each folder's
// prefix built from its parent's with join_below. Keeps the prefixes of the
// folders last asked about, since a walk's entries come folder by folder.
class ShownPaths {
public:
    ShownPaths(std::string_view listed_folder, Platform platform);
    // The shown path of `name` in the folder at `folder_path` below the
    // listed one (components joined with '/', "" for the listed folder).
    std::string of(std::string_view folder_path, std::string_view name);

private:
    // Where one component of folder_path_ ends, there and in prefix_.
    struct Component {
        std::size_t path_end;
        std::size_t prefix_end;
    };

    Platform platform_;
    std::string prefix_; // of folder_path_
    std::size_t root_size_;
    std::string folder_path_;
    std::vector<Component> components_;
};

// Whether a name matches the search pattern "*" + extension. The star takes
// any run, a leading dot included, so ".dll" itself matches "*.dll". Windows
// ignores the case of (ASCII) letters; other systems respect it.
// `extension` is given in lower case, with its dot: ".vst3".
bool matches_extension_pattern(std::string_view name, std::string_view extension, Platform platform);

} // namespace vireloup
