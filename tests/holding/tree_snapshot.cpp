#include "tree_snapshot.hpp"

#if !defined(_WIN32) // tree_snapshot_windows.cpp has the Windows walk
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vireloup::testing {

#if !defined(_WIN32)
namespace {

void add(const std::string& path, const std::string& relative, std::map<std::string, EntryFacts>& facts)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    EntryFacts entry;
    entry.mode = status.st_mode & 07777;
    entry.mtime_ns = static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    if (S_ISLNK(status.st_mode)) {
        entry.kind = 'L';
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        entry.content = target;
    } else if (S_ISDIR(status.st_mode)) {
        entry.kind = 'D';
    } else {
        entry.kind = 'F';
        std::ifstream in(path, std::ios::binary);
        entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    facts[relative] = entry;
    if (entry.kind != 'D') {
        return;
    }
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return;
    }
    while (const dirent* child = ::readdir(folder)) {
        const std::string name = child->d_name;
        if (name != "." && name != "..") {
            add(path + "/" + name, relative + "/" + name, facts);
        }
    }
    ::closedir(folder);
}

} // namespace

std::map<std::string, EntryFacts> snapshot(const std::string& path)
{
    std::map<std::string, EntryFacts> facts;
    add(path, "", facts);
    return facts;
}
#endif

std::string tree_differences(const std::map<std::string, EntryFacts>& expected,
                             const std::map<std::string, EntryFacts>& actual)
{
    std::string text;
    for (const auto& [name, facts] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            text += "missing: '" + name + "'\n";
            continue;
        }
        const EntryFacts& got = found->second;
        if (got.kind != facts.kind) {
            text += "kind of '" + name + "'\n";
        }
        if (got.mode != facts.mode) {
            text += "mode of '" + name + "': " + std::to_string(got.mode) + " not " +
                    std::to_string(facts.mode) + "\n";
        }
        if (got.content != facts.content) {
            text += "content of '" + name + "'\n";
        }
        if (got.mtime_ns != facts.mtime_ns) {
            text += "time of '" + name + "'\n";
        }
    }
    for (const auto& [name, facts] : actual) {
        if (!expected.contains(name)) {
            text += "extra: '" + name + "'\n";
        }
    }
    return text;
}

} // namespace vireloup::testing
