#include "holding/posix_tree.hpp"

#include "common/text_file_parts.hpp"
#include "holding/sha256.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vireloup::posix_tree {

namespace {

using text_file_parts::describe;

std::unexpected<std::string> failure(const std::string& path)
{
    return std::unexpected(describe(errno, path));
}

std::unexpected<std::string> unsupported(const std::string& path)
{
    return std::unexpected(path + ": neither a file, a folder nor a link (a device, a pipe or a socket)");
}

std::expected<std::string, std::string> link_target(const std::string& path, const struct stat& status)
{
    std::string target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 255)) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        return failure(path);
    }
    if (static_cast<std::size_t>(length) == target.size()) {
        return std::unexpected(path + ": the link changed while it was read");
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::array<timespec, 2> times_of(const struct stat& status)
{
#if defined(__APPLE__)
    return {status.st_atimespec, status.st_mtimespec};
#else
    return {status.st_atim, status.st_mtim};
#endif
}

bool is_acl(const std::string& name)
{
    return name == "system.posix_acl_access" || name == "system.posix_acl_default";
}

constexpr std::size_t chunk_size = 1 << 16;

// What a walk feeds its digest and stamp: every node in sorted order, a
// folder before its contents. A tree without attributes or second names
// hashes as the first version of this program hashed it, so that its
// journals' hashes stay comparable.
class TreeHash {
public:
    void node(char kind, const std::string& relative, const struct stat& status, std::string_view extra)
    {
        // Lengths first, so no two different trees feed the same bytes.
        hash_.add(std::string(1, kind) + std::to_string(relative.size()) + ":" + relative +
                  std::to_string(status.st_mode & 07777) + ":" + std::to_string(extra.size()) + ":");
        hash_.add(extra);
        const char stamp_kind = kind == 'H' ? 'F' : kind;
        stamp_.add(std::string(1, stamp_kind) + std::to_string(relative.size()) + ":" + relative + ":" +
                   std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
                   std::to_string(status.st_size) + ":" + std::to_string(nanoseconds(times_of(status)[1])) +
                   ":" + std::to_string(status.st_mode) + ";");
    }
    void attributes(const std::vector<Attribute>& attributes)
    {
        if (attributes.empty()) {
            return;
        }
        hash_.add("X" + std::to_string(attributes.size()) + ":");
        for (const Attribute& attribute : attributes) {
            hash_.add(std::to_string(attribute.name.size()) + ":" + attribute.name +
                      std::to_string(attribute.value.size()) + ":");
            hash_.add(attribute.value);
        }
    }
    void content(std::string_view bytes)
    {
        hash_.add(bytes);
        bytes_ += bytes.size();
    }
    void zeros(std::uint64_t count)
    {
        static const std::string zero_chunk(chunk_size, '\0');
        bytes_ += count;
        while (count > 0) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk_size));
            hash_.add(std::string_view(zero_chunk).substr(0, piece));
            count -= piece;
        }
    }
    [[nodiscard]] std::uint64_t bytes() const { return bytes_; }
    TreeDigest digest() { return {bytes_, hash_.hex_digest()}; }
    std::string stamp() { return stamp_.hex_digest(); }

private:
    Sha256 hash_;
    Sha256 stamp_;
    std::uint64_t bytes_ = 0;
};

// Reads a file's `size` bytes: its data by `data(bytes, offset)`, its holes
// (where the system tells them) by `hole(length)` without reading them.
template <typename Data, typename Hole>
std::expected<void, std::string> read_sparse(int fd, const std::string& path, std::uint64_t size, Data data,
                                             Hole hole)
{
    std::vector<char> buffer(chunk_size);
    std::uint64_t position = 0;
    while (position < size) {
        off_t start = ::lseek(fd, static_cast<off_t>(position), SEEK_DATA);
        if (start < 0 && errno == ENXIO) {
            hole(size - position);
            return {};
        }
        if (start < 0) {
            start = static_cast<off_t>(position); // no hole finding here: all data
        }
        const auto data_start = std::min<std::uint64_t>(static_cast<std::uint64_t>(start), size);
        if (data_start > position) {
            hole(data_start - position);
            position = data_start;
        }
        off_t end = ::lseek(fd, static_cast<off_t>(position), SEEK_HOLE);
        const std::uint64_t data_end =
            end < 0 ? size : std::min<std::uint64_t>(std::max<std::uint64_t>(end, position + 1), size);
        while (position < data_end) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(data_end - position, chunk_size));
            const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(position));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return failure(path);
            }
            if (got == 0) {
                return std::unexpected(path + ": the file changed size while it was read");
            }
            if (auto taken = data(std::string_view(buffer.data(), static_cast<std::size_t>(got)), position);
                !taken) {
                return taken;
            }
            position += static_cast<std::uint64_t>(got);
        }
    }
    return {};
}

std::expected<void, std::string> write_at(int fd, const std::string& path, std::string_view bytes,
                                          std::uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return failure(path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return {};
}

std::expected<void, std::string> set_attributes(const std::string& path, const std::vector<Attribute>& wanted,
                                                bool acls)
{
    for (const Attribute& attribute : wanted) {
        if (is_acl(attribute.name) != acls) {
            continue;
        }
        if (::lsetxattr(path.c_str(), attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                        0) != 0) {
            return std::unexpected(describe(errno, path + " (extended attribute " + attribute.name + ")"));
        }
    }
    return {};
}

// Takes away what the destination gave a new node by itself (a default
// ACL of the folder it was made in) that the source does not carry.
void drop_other_attributes(const std::string& path, const std::vector<Attribute>& wanted)
{
    const auto present = attributes(path);
    if (!present) {
        return;
    }
    for (const Attribute& attribute : *present) {
        if (std::ranges::none_of(wanted, [&](const Attribute& w) { return w.name == attribute.name; })) {
            (void)::lremovexattr(path.c_str(), attribute.name.c_str());
        }
    }
}

using LinkKey = std::pair<dev_t, ino_t>;

class Walk {
public:
    explicit Walk(bool copying) : copying_(copying) {}

    // Feeds the node at `from` (and copies it to `to` when copying).
    std::expected<void, std::string> add(const std::string& from, const std::string& to,
                                         const std::string& relative)
    {
        struct stat status {};
        if (::lstat(from.c_str(), &status) != 0) {
            return failure(from);
        }
        if (S_ISLNK(status.st_mode)) {
            return add_link(from, to, relative, status);
        }
        if (S_ISREG(status.st_mode)) {
            return add_file(from, to, relative, status);
        }
        if (!S_ISDIR(status.st_mode)) {
            return unsupported(from);
        }
        auto own = attributes(from);
        if (!own) {
            return std::unexpected(own.error());
        }
        hash_.node('D', relative, status, {});
        hash_.attributes(*own);
        if (copying_) {
            // Made open to its owner, filled, then given its own mode and times last.
            if (::mkdir(to.c_str(), 0700) != 0) {
                return failure(to);
            }
            drop_other_attributes(to, *own);
        }
        auto names = sorted_names(from);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto added = add(child_of(from, name), copying_ ? child_of(to, name) : std::string(),
                                 relative + "/" + name);
                !added) {
                return added;
            }
        }
        if (!copying_) {
            return {};
        }
        (void)::lchown(to.c_str(), status.st_uid, status.st_gid);
        const auto times = times_of(status);
        if (auto set = set_attributes(to, *own, false); !set) {
            return set;
        }
        if (::chmod(to.c_str(), status.st_mode & 07777) != 0) {
            return failure(to);
        }
        if (auto set = set_attributes(to, *own, true); !set) {
            return set;
        }
        if (::utimensat(AT_FDCWD, to.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0) {
            return failure(to);
        }
        return {};
    }

    CopiedTree finish() { return {hash_.digest(), hash_.stamp()}; }

private:
    std::expected<void, std::string> add_link(const std::string& from, const std::string& to,
                                              const std::string& relative, const struct stat& status)
    {
        auto target = link_target(from, status);
        if (!target) {
            return std::unexpected(target.error());
        }
        hash_.node('L', relative, status, *target);
        if (!copying_) {
            return {};
        }
        if (::symlink(target->c_str(), to.c_str()) != 0) {
            return failure(to);
        }
        (void)::lchown(to.c_str(), status.st_uid, status.st_gid);
        const auto times = times_of(status);
        if (::utimensat(AT_FDCWD, to.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != EOPNOTSUPP) {
            return failure(to);
        }
        return {};
    }

    std::expected<void, std::string> add_file(const std::string& from, const std::string& to,
                                              const std::string& relative, const struct stat& seen)
    {
        if (seen.st_nlink > 1) {
            const auto first = links_.find({seen.st_dev, seen.st_ino});
            if (first != links_.end()) {
                // A second name of a file met before: one file under both names.
                hash_.node('H', relative, seen, first->second.first);
                if (copying_ && ::link(first->second.second.c_str(), to.c_str()) != 0) {
                    return failure(to);
                }
                return {};
            }
            links_.emplace(LinkKey{seen.st_dev, seen.st_ino}, std::pair{relative, to});
        }
        const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        if (source.get() < 0 || ::fstat(source.get(), &status) != 0) {
            return failure(from);
        }
        if (!S_ISREG(status.st_mode) || status.st_ino != seen.st_ino || status.st_dev != seen.st_dev) {
            return std::unexpected(from + ": replaced while it was read");
        }
        auto own = attributes(from);
        if (!own) {
            return std::unexpected(own.error());
        }
        hash_.node('F', relative, status, std::to_string(status.st_size));
        const auto size = static_cast<std::uint64_t>(status.st_size);
        if (!copying_) {
            // The attributes after the contents in the hash as in the copy's.
            auto read = read_sparse(
                source.get(), from, size,
                [&](std::string_view bytes, std::uint64_t) -> std::expected<void, std::string> {
                    hash_.content(bytes);
                    return {};
                },
                [&](std::uint64_t count) { hash_.zeros(count); });
            if (!read) {
                return read;
            }
            hash_.attributes(*own);
            return {};
        }
        Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (target.get() < 0) {
            return failure(to);
        }
        drop_other_attributes(to, *own);
        auto copied = read_sparse(
            source.get(), from, size,
            [&](std::string_view bytes, std::uint64_t offset) -> std::expected<void, std::string> {
                hash_.content(bytes);
                return write_at(target.get(), to, bytes, offset);
            },
            [&](std::uint64_t count) { hash_.zeros(count); });
        if (!copied) {
            return copied;
        }
        hash_.attributes(*own);
        if (::ftruncate(target.get(), status.st_size) != 0) {
            return failure(to);
        }
        // An owner is kept where the process may give it; the mode after the
        // owner, which may clear set-user bits; a capability after the owner,
        // which clears it; the ACLs after the mode, which would change them.
        (void)::fchown(target.get(), status.st_uid, status.st_gid);
        if (auto set = set_attributes(to, *own, false); !set) {
            return set;
        }
        if (::fchmod(target.get(), status.st_mode & 07777) != 0) {
            return failure(to);
        }
        if (auto set = set_attributes(to, *own, true); !set) {
            return set;
        }
        const auto times = times_of(status);
        if (::futimens(target.get(), times.data()) != 0 || target.close() != 0) {
            return failure(to);
        }
        return {};
    }

    bool copying_;
    TreeHash hash_;
    std::map<LinkKey, std::pair<std::string, std::string>> links_; // first relative name, its copy
};

std::expected<void, std::string> flush_entry(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return failure(path);
    }
    if (S_ISLNK(status.st_mode)) {
        return {}; // a link's target text is flushed with its folder
    }
    if (S_ISDIR(status.st_mode)) {
        auto names = sorted_names(path);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto flushed = flush_entry(child_of(path, name)); !flushed) {
                return flushed;
            }
        }
        return sync_folder(path);
    }
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0 || (::fsync(file.get()) != 0 && errno != EINVAL)) {
        return failure(path);
    }
    return {};
}

std::expected<void, std::string> remove_entry(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? std::expected<void, std::string>{} : failure(path);
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return failure(path);
        }
        return {};
    }
    // A read-only folder of the entry's own is opened up to be emptied.
    if ((status.st_mode & S_IRWXU) != S_IRWXU) {
        (void)::chmod(path.c_str(), (status.st_mode & 07777) | S_IRWXU);
    }
    auto names = sorted_names(path);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::string& name : *names) {
        if (auto removed = remove_entry(child_of(path, name)); !removed) {
            return removed;
        }
    }
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
        return failure(path);
    }
    return {};
}

std::expected<void, std::string> fill_entry(const std::string& from, const std::string& to)
{
    struct stat there {};
    if (::lstat(to.c_str(), &there) != 0) {
        if (errno != ENOENT) {
            return failure(to);
        }
        Walk walk(true);
        return walk.add(from, to, "");
    }
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) {
        return failure(from);
    }
    if (!S_ISDIR(there.st_mode) || !S_ISDIR(source.st_mode)) {
        return {}; // a file is removed whole or not at all: what is there is whole
    }
    // A folder opened up by a removal gets its own mode back at the end.
    (void)::chmod(to.c_str(), (there.st_mode & 07777) | S_IRWXU);
    auto names = sorted_names(from);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::string& name : *names) {
        if (auto filled = fill_entry(child_of(from, name), child_of(to, name)); !filled) {
            return filled;
        }
    }
    const auto times = times_of(source);
    if (::chmod(to.c_str(), source.st_mode & 07777) != 0 ||
        ::utimensat(AT_FDCWD, to.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0) {
        return failure(to);
    }
    return {};
}

template <typename Visit> std::expected<void, std::string> each_node(const std::string& path, Visit visit)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return failure(path);
    }
    if (auto seen = visit(path, status); !seen) {
        return seen;
    }
    if (!S_ISDIR(status.st_mode)) {
        return {};
    }
    auto names = sorted_names(path);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::string& name : *names) {
        if (auto walked = each_node(child_of(path, name), visit); !walked) {
            return walked;
        }
    }
    return {};
}

} // namespace

std::string parent_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string child_of(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::expected<void, std::string> sync_folder(const std::string& path)
{
    const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || (::fsync(folder.get()) != 0 && errno != EINVAL)) {
        return failure(path);
    }
    return {};
}

std::expected<std::vector<std::string>, std::string> sorted_names(const std::string& path)
{
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return failure(path);
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
        errno = 0;
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) {
        return std::unexpected(describe(error, path));
    }
    std::ranges::sort(names);
    return names;
}

std::expected<std::vector<Attribute>, std::string> attributes(const std::string& path)
{
    std::vector<Attribute> found;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length = ::llistxattr(path.c_str(), nullptr, 0);
        if (length < 0) {
            if (errno == ENOTSUP) {
                return found;
            }
            return failure(path);
        }
        std::string names(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::llistxattr(path.c_str(), names.data(), names.size());
        if (got < 0 && errno == ERANGE) {
            continue; // grew meanwhile
        }
        if (got < 0) {
            return failure(path);
        }
        names.resize(static_cast<std::size_t>(got));
        for (std::size_t start = 0; start < names.size();) {
            const std::size_t end = names.find('\0', start);
            std::string name = names.substr(start, end - start);
            start = end == std::string::npos ? names.size() : end + 1;
            if (name.empty() || name == "security.selinux") {
                continue;
            }
            const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) {
                if (errno == ENODATA) {
                    continue;
                }
                return std::unexpected(describe(errno, path + " (extended attribute " + name + ")"));
            }
            std::string value(static_cast<std::size_t>(size), '\0');
            const ssize_t read = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
            if (read < 0) {
                return std::unexpected(describe(errno, path + " (extended attribute " + name + ")"));
            }
            value.resize(static_cast<std::size_t>(read));
            found.push_back({std::move(name), std::move(value)});
        }
        std::ranges::sort(found, {}, &Attribute::name);
        return found;
    }
    return std::unexpected(path + ": its extended attributes kept changing while they were read");
}

std::expected<std::vector<AttributeUse>, std::string> attribute_uses(const std::string& path)
{
    std::vector<AttributeUse> uses;
    std::set<std::pair<std::string, bool>> seen;
    auto walked = each_node(
        path, [&](const std::string& node, const struct stat& status) -> std::expected<void, std::string> {
            if (S_ISLNK(status.st_mode)) {
                return {};
            }
            auto own = attributes(node);
            if (!own) {
                return std::unexpected(own.error());
            }
            const bool folder = S_ISDIR(status.st_mode);
            for (Attribute& attribute : *own) {
                if (seen.insert({attribute.name, folder}).second) {
                    uses.push_back({std::move(attribute), node, folder});
                }
            }
            return {};
        });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    return uses;
}

std::expected<void, std::string> check_no_mounts(const std::string& path)
{
    struct stat folder {};
    const std::string parent = parent_of(path);
    if (::stat(parent.c_str(), &folder) != 0) {
        return failure(parent);
    }
    return each_node(
        path, [&](const std::string& node, const struct stat& status) -> std::expected<void, std::string> {
            if (status.st_dev != folder.st_dev) {
                return std::unexpected(node +
                                       ": a mount point: what is mounted there is not part of the entry");
            }
            return {};
        });
}

std::expected<void, std::string> check_emptiable(const std::string& path)
{
    const uid_t self = ::geteuid();
    return each_node(
        path, [&](const std::string& node, const struct stat& status) -> std::expected<void, std::string> {
            if (!S_ISDIR(status.st_mode) || self == 0 || status.st_uid == self) {
                return {};
            }
            if (::faccessat(AT_FDCWD, node.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
                return std::unexpected(describe(errno, node) +
                                       " (a folder of another owner inside the entry)");
            }
            if ((status.st_mode & S_ISVTX) != 0) {
                return std::unexpected(node + ": a folder of another owner where only owners may remove");
            }
            return {};
        });
}

std::expected<TreeDigest, std::string> digest(const std::string& path)
{
    Walk walk(false);
    if (auto added = walk.add(path, {}, ""); !added) {
        return std::unexpected(added.error());
    }
    return walk.finish().digest;
}

std::expected<std::string, std::string> stamp(const std::string& path)
{
    TreeHash hash;
    // The same nodes in the same order as a walk feeds them, relative names included.
    const auto feed = [&](auto& self, const std::string& node,
                          const std::string& relative) -> std::expected<void, std::string> {
        struct stat status {};
        if (::lstat(node.c_str(), &status) != 0) {
            return failure(node);
        }
        const char kind = S_ISDIR(status.st_mode) ? 'D' : S_ISLNK(status.st_mode) ? 'L' : 'F';
        hash.node(kind, relative, status, {});
        if (!S_ISDIR(status.st_mode)) {
            return {};
        }
        auto names = sorted_names(node);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto fed = self(self, child_of(node, name), relative + "/" + name); !fed) {
                return fed;
            }
        }
        return {};
    };
    if (auto fed = feed(feed, path, ""); !fed) {
        return std::unexpected(fed.error());
    }
    return hash.stamp();
}

std::expected<std::uint64_t, std::string> size_of(const std::string& path)
{
    std::uint64_t bytes = 0;
    std::set<LinkKey> counted;
    auto walked = each_node(
        path, [&](const std::string&, const struct stat& status) -> std::expected<void, std::string> {
            if (S_ISREG(status.st_mode) &&
                (status.st_nlink < 2 || counted.insert({status.st_dev, status.st_ino}).second)) {
                bytes += static_cast<std::uint64_t>(status.st_size);
            }
            return {};
        });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    return bytes;
}

std::expected<CopiedTree, std::string> copy(const std::string& from, const std::string& to)
{
    Walk walk(true);
    if (auto added = walk.add(from, to, ""); !added) {
        return std::unexpected(added.error());
    }
    return walk.finish();
}

std::expected<void, std::string> flush(const std::string& path)
{
    if (auto flushed = flush_entry(path); !flushed) {
        return flushed;
    }
    return sync_folder(parent_of(path));
}

std::expected<void, std::string> remove(const std::string& path)
{
    if (auto removed = remove_entry(path); !removed) {
        return removed;
    }
    return sync_folder(parent_of(path));
}

std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to)
{
    if (auto filled = fill_entry(from, to); !filled) {
        return filled;
    }
    return flush(to);
}

} // namespace vireloup::posix_tree
