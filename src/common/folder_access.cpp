/*
 * Holds the folder operations that are the same for every access set, built on its virtual calls.
 */
#include "common/folder_access.hpp"

namespace vireloup {

std::unique_ptr<OpenFolder> open_folder_path(const std::string& path, FolderAccess access)
{
    return access()->open_folder(path, true);
}

std::optional<std::string> OpenFolder::read_file(std::string_view name, std::size_t limit) const
{
    const std::optional<EntryStatus> status = this->status(name, true);
    std::size_t wanted = limit;
    // With a limit of 100, a 10-byte file gets an 11-byte buffer, later cut to what was read;
    // entries of other types get the full limit.
    if (status && status->type == EntryType::file && status->size < limit) {
        // One byte more than the size shows whether the file has grown.
        wanted = static_cast<std::size_t>(status->size) + 1;
    }
    std::string bytes(wanted, '\0');
    const HeadRead head = read_head(name, bytes);
    if (!head.opened || head.read_failed) {
        return std::nullopt;
    }
    bytes.resize(head.bytes.size());
    return bytes;
}

} // namespace vireloup
