/*
 * Implements folder access with the standard library alone. A folder here is just a path, not an
 * open handle, so each operation joins the name to it in below() and asks the file system afresh.
 * A relative path therefore follows the process's working folder if that changes. Failures come
 * back as empty results or false, through the error_code overloads and stream states.
 */
#include "common/folder_access.hpp"
#include "common/path_text.hpp"

#include <filesystem>
#include <fstream>

namespace vireloup {

namespace {

namespace fs = std::filesystem;

EntryType type_of(fs::file_type type)
{
    switch (type) {
    case fs::file_type::regular:
        return EntryType::file;
    case fs::file_type::directory:
        return EntryType::folder;
    case fs::file_type::symlink:
        return EntryType::link;
    default:
        return EntryType::other;
    }
}

class PortableFile final : public OpenFile {
public:
    explicit PortableFile(std::ifstream in) : in_(std::move(in)) {}

    // A read that met the end leaves the stream failed, and seeking would then fail too, hence the
    // clear() first. If the seek fails, the read gets nothing and the count is 0.
    std::size_t read_at(std::uint64_t offset, std::span<char> buffer) override
    {
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        return static_cast<std::size_t>(in_.gcount());
    }

private:
    std::ifstream in_;
};

// Paths built from the folder's own path; the working folder's is empty.
class PortableFolder final : public OpenFolder {
public:
    explicit PortableFolder(fs::path path) : path_(std::move(path)) {}

    bool list(const EntryVisitor& visit) override
    {
        std::error_code error;
        // An empty path cannot be listed, so "." stands in for it; visitors see only file names,
        // never this prefix.
        fs::directory_iterator it(path_.empty() ? fs::path(".") : path_, error);
        if (error) {
            return false;
        }
        // A failed increment makes the iterator equal to the end, so an error part-way stops the
        // loop and the result is still true.
        for (; it != fs::directory_iterator(); it.increment(error)) {
            // symlink_status() answers from the type cached by the listing.
            const fs::file_type type = it->symlink_status(error).type();
            if (!visit(from_fs_path(it->path().filename()), error ? EntryType::other : type_of(type))) {
                break;
            }
        }
        return true;
    }

    std::unique_ptr<OpenFolder> open_folder(std::string_view name, bool follow_link) const override
    {
        const std::optional<fs::path> path = below(name);
        std::error_code error;
        // The link test must use symlink_status(), as status() already looks through links. An
        // error yields a type that is no directory, so it needs no test of its own.
        if (!path || (!follow_link && fs::is_symlink(fs::symlink_status(*path, error))) ||
            !fs::is_directory(fs::status(*path, error))) {
            return nullptr;
        }
        return std::make_unique<PortableFolder>(*path);
    }

    std::optional<EntryStatus> status(std::string_view name, bool follow_link) const override
    {
        const std::optional<fs::path> path = below(name);
        if (!path) {
            return std::nullopt;
        }
        std::error_code error;
        const fs::file_status status =
            follow_link ? fs::status(*path, error) : fs::symlink_status(*path, error);
        if (error) {
            return std::nullopt;
        }
        EntryStatus out{type_of(status.type()), 0};
        // file_size() is an error for folders, and an unfollowed link has type link, so both keep
        // size 0.
        if (out.type == EntryType::file) {
            const std::uintmax_t size = fs::file_size(*path, error);
            if (error) {
                return std::nullopt;
            }
            out.size = static_cast<std::uint64_t>(size);
        }
        return out;
    }

    HeadRead read_head(std::string_view name, std::span<char> buffer) const override
    {
        const std::optional<fs::path> path = below(name);
        if (!path) {
            return {};
        }
        std::ifstream in(*path, std::ios::binary);
        if (!in.is_open()) {
            return {};
        }
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        // Tests bad() and not fail(), because a short file also sets the fail bit: 3 bytes read
        // into a buffer of 8 is a success with count 3.
        return {.opened = true, .bytes = std::string_view(buffer.data(), count), .read_failed = in.bad()};
    }

    std::unique_ptr<OpenFile> open_plain_file(std::string_view name) const override
    {
        const std::optional<fs::path> path = below(name);
        std::error_code error;
        // The type is checked before opening, since opening a FIFO that has no writer can block.
        if (!path || !fs::is_regular_file(fs::status(*path, error))) {
            return nullptr;
        }
        std::ifstream in(*path, std::ios::binary);
        if (!in.is_open()) {
            return nullptr;
        }
        return std::make_unique<PortableFile>(std::move(in));
    }

private:
    // A NUL byte would cut the path short in the system call: such a name
    // names nothing.
    [[nodiscard]] std::optional<fs::path> below(std::string_view name) const
    {
        // An empty name would otherwise join to the folder itself.
        if (name.empty() || name.find('\0') != std::string_view::npos) {
            return std::nullopt;
        }
        // Joining an absolute name replaces the folder's path, which lets the working folder take
        // any path.
        return path_ / to_fs_path(name);
    }

    fs::path path_;
};

} // namespace

std::unique_ptr<OpenFolder> portable_working_folder()
{
    return std::make_unique<PortableFolder>(fs::path());
}

} // namespace vireloup
