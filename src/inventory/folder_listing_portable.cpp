/*
 * Walks one folder with a directory_iterator and passes each entry to the visitor until it returns
 * false or the entries end.
 */
#include "common/path_text.hpp"
#include "inventory/folder_listing.hpp"

#include <filesystem>

namespace vireloup {

bool list_folder_portable(const std::string& path, bool follow_link, const EntryVisitor& visit)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = to_fs_path(path);
    // The iterator would follow a link, so this test must come before it is opened.
    if (!follow_link && fs::is_symlink(fs::symlink_status(folder, error))) {
        return false;
    }
    fs::directory_iterator it(folder, error);
    if (error) {
        return false;
    }
    // A failed increment makes the iterator equal to the end one, so the result stays true.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // symlink_status() answers from the type cached by the listing.
        const bool is_folder = it->symlink_status(error).type() == fs::file_type::directory;
        if (!visit(from_fs_path(it->path().filename()), is_folder && !error)) {
            break;
        }
    }
    return true;
}

#if defined(_WIN32)
FolderLister native_folder_lister()
{
    return list_folder_portable;
}
#endif

} // namespace vireloup
