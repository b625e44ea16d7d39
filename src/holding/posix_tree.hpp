#pragma once

// The walks over an entry's tree that the POSIX holding disk is made of:
// digest, stamp, copy (with its digest), flush, removal and refilling.
// Links are never followed; names are sorted so two copies read alike.

#include "holding/holding_disk.hpp"

#include <expected>
#include <string>
#include <unistd.h>
#include <vector>

namespace vireloup::posix_tree {

// A descriptor closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes now, reporting what close says (a write's late failure).
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::expected<TreeDigest, std::string> digest(const std::string& path);
std::expected<std::string, std::string> stamp(const std::string& path);
std::expected<std::uint64_t, std::string> size_of(const std::string& path);
std::expected<CopiedTree, std::string> copy(const std::string& from, const std::string& to);
std::expected<void, std::string> flush(const std::string& path);
std::expected<void, std::string> remove(const std::string& path);
std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to);

// The extended attributes of one node, sorted by name (a SELinux label is
// the destination's to give, and left out).
struct Attribute {
    std::string name;
    std::string value;
};
std::expected<std::vector<Attribute>, std::string> attributes(const std::string& path);

// Every distinct attribute name in the tree, with one node and value that carries it.
struct AttributeUse {
    Attribute attribute;
    std::string path;
    bool on_folder = false;
};
std::expected<std::vector<AttributeUse>, std::string> attribute_uses(const std::string& path);

// Whether the tree is, or holds, a mount point (a node on another device
// than the folder holding the entry); the error names it.
std::expected<void, std::string> check_no_mounts(const std::string& path);

// Whether this process may empty every folder of the tree (folders it may
// write, or owns and so may open up); the error names the first it may not.
std::expected<void, std::string> check_emptiable(const std::string& path);

std::string parent_of(const std::string& path);
std::string child_of(const std::string& folder, const std::string& name);
std::expected<void, std::string> sync_folder(const std::string& path);
std::expected<std::vector<std::string>, std::string> sorted_names(const std::string& path);

} // namespace vireloup::posix_tree
