#include "inventory/folder_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vireloup {

namespace {

bool is_real_folder(DIR* dir, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    // Some file systems leave the type out of the listing.
    struct stat status {};
    return ::fstatat(::dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

} // namespace

bool list_folder_posix(const std::string& path, bool follow_link, const EntryVisitor& visit)
{
    // O_NOFOLLOW: a sub-folder replaced by a link since its parent was listed
    // is not entered.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | (follow_link ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        if (!visit(name, is_real_folder(dir, *entry))) {
            break;
        }
    }
    ::closedir(dir);
    return true;
}

FolderLister native_folder_lister()
{
    return list_folder_posix;
}

} // namespace vireloup
