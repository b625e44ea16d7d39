// Where the writer's text goes when the destination is more than a plain file
// of the writer's own: the process's descriptors, pipes, another process's
// files, files the user may not write or replace, links in shared folders.
#include "common/descriptor_name.hpp"
#include "common/text_file.hpp"

#include "common/child_process.hpp"
#include "common/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vireloup {
namespace {

namespace fs = std::filesystem;
using testing::act_as_ordinary_user;
using ::testing::HasSubstr;
using testing::read_bytes;
using testing::TempDir;
using testing::text_from_child;
using testing::write_bytes;

const std::string earlier = "earlier log line\nanother earlier line\n";

struct stat status_of(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// "written", or the description of the failure.
std::string attempt(const std::string& path, std::string_view text)
{
    const auto written = write_text_file(path, text, LineEnding::Lf);
    return written ? std::string("written") : written.error();
}

// attempt() as an ordinary user, in a child process.
std::string attempt_as_user(const std::string& path, std::string_view text)
{
    return text_from_child(
        [&] { return act_as_ordinary_user() ? attempt(path, text) : std::string("(cannot act as a user)"); });
}

TEST(DescriptorName, NamesOfTheProcesssOwnDescriptors)
{
    constexpr long process_id = 4242;
    const struct {
        const char* path;
        std::optional<int> descriptor;
    } cases[] = {
        {"/dev/stdout", 1},
        {"/dev/stderr", 2},
        {"/dev/fd/0", 0},
        {"/dev/fd/17", 17},
        {"/proc/self/fd/3", 3},
        {"/proc/thread-self/fd/4", 4},
        {"/proc/4242/fd/5", 5},
        // Another process's descriptors, and names that are no descriptor's.
        {"/proc/4243/fd/5", std::nullopt},
        {"/proc/self/fd/", std::nullopt},
        {"/proc/self/fdinfo/1", std::nullopt},
        {"/dev/fd/x", std::nullopt},
        {"/dev/fd/-1", std::nullopt},
        {"/dev/fd/+1", std::nullopt},
        {"/dev/fd/1/", std::nullopt},
        {"/dev/fd/1 ", std::nullopt},
        {"/dev/fd/99999999999", std::nullopt},
        {"/dev/stdout2", std::nullopt},
        {"dev/stdout", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(descriptor_named_by(c.path, process_id), c.descriptor) << c.path;
    }
}

// As after `program --output NAME >> log.txt`: the text goes to the log where
// the descriptor stands, the log is neither cut nor replaced.
TEST(TextFileDestination, OwnDescriptorIsWrittenWhereItStands)
{
    std::string overwritten = earlier;
    overwritten.replace(8, 7, "report\n");
    const std::string appended = earlier + "report\n";
    const struct {
        std::string name;
        int descriptor;
        bool append; // else opened for writing and moved 8 bytes in
        std::string contents;
        off_t position;
    } cases[] = {
        {"/dev/stdout", 1, true, appended, 45},     {"/dev/stderr", 2, true, appended, 45},
        {"/dev/fd/9", 9, true, appended, 45},       {"/proc/self/fd/9", 9, true, appended, 45},
        {"/dev/stdout", 1, false, overwritten, 15}, {"/proc/self/fd/9", 9, false, overwritten, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.append ? " appending" : " positioned"));
        TempDir dir;
        const std::string log = dir / "log.txt";
        write_bytes(log, earlier);
        const ino_t inode = status_of(log).st_ino;
        const std::string outcome = text_from_child([&]() -> std::string {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CLOEXEC | (c.append ? O_APPEND : 0));
            if (fd < 0 || ::lseek(fd, c.append ? 0 : 8, SEEK_SET) < 0 || ::dup2(fd, c.descriptor) < 0) {
                return "(no log descriptor)";
            }
            const std::string result = attempt(c.name, "report\n");
            // Still open, where the text ended.
            return result + " at " + std::to_string(::lseek(c.descriptor, 0, SEEK_CUR));
        });
        EXPECT_EQ(outcome, "written at " + std::to_string(c.position));
        EXPECT_EQ(read_bytes(log), c.contents);
        EXPECT_EQ(status_of(log).st_ino, inode);
        EXPECT_EQ(dir.names(), std::set<std::string>{"log.txt"});
    }
}

TEST(TextFileDestination, ClosedDescriptorIsAnError)
{
    for (const std::string name : {"/dev/fd/1000", "/proc/self/fd/1000"}) {
        EXPECT_EQ(attempt(name, "report\n"), name + ": Bad file descriptor");
    }
}

TEST(TextFileDestination, PipeTakesTheTextAndStaysAPipe)
{
    TempDir dir;
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_bytes(pipe); });
    EXPECT_EQ(attempt(pipe, "report\n"), "written");
    reader.join();
    EXPECT_EQ(received, "report\n");
    EXPECT_TRUE(S_ISFIFO(status_of(pipe).st_mode));
    EXPECT_EQ(dir.names(), std::set<std::string>{"pipe"});
}

// A /proc link to a file that another process holds open names that open
// file: it is written in place through the link, never replaced by a new file.
TEST(TextFileDestination, AnotherProcesssDescriptorIsWrittenInPlace)
{
    TempDir dir;
    const std::string log = dir / "log.txt";
    write_bytes(log, earlier);
    const ino_t inode = status_of(log).st_ino;
    int opened[2];
    int release[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(release[1]);
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
        char ignored = 0;
        if (::write(opened[1], &fd, sizeof fd) != sizeof fd || ::read(release[0], &ignored, 1) < 0) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int fd = -1;
    ASSERT_EQ(::read(opened[0], &fd, sizeof fd), static_cast<ssize_t>(sizeof fd));
    ASSERT_GE(fd, 0);

    const std::string name = "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(fd);
    EXPECT_EQ(attempt(name, "report\n"), "written");

    ::close(release[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (const int end : {opened[0], opened[1], release[0]}) {
        ::close(end);
    }
    EXPECT_EQ(read_bytes(log), "report\n");
    EXPECT_EQ(status_of(log).st_ino, inode);
    EXPECT_EQ(dir.names(), std::set<std::string>{"log.txt"});
}

// The user's own file, written by the user (the user "nobody" when the tests
// run as root), is refused or written as the shell's ">" would be.
TEST(TextFileDestination, FilePermissionsAreHonoured)
{
    const struct {
        const char* what;
        mode_t file_mode;
        mode_t folder_mode;
        const char* outcome; // "written" or the description of the failure
    } cases[] = {
        {"read-only file in a writable folder", 0444, 0777, "Permission denied"},
        {"read-only file in a read-only folder", 0444, 0555, "Permission denied"},
        {"write-only file in a read-only folder", 0200, 0555, "written"},
        {"write-only file in a writable folder", 0200, 0777, "written"},
        {"writable file in a read-only folder", 0644, 0555, "written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir / "folder";
        const std::string file = folder + "/report.txt";
        fs::create_directory(folder);
        write_bytes(file, earlier);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(file.c_str(), testing::nobody, testing::nobody_group), 0);
        }
        ::chmod(file.c_str(), c.file_mode);
        ::chmod(folder.c_str(), c.folder_mode);

        const std::string outcome = attempt_as_user(file, "new\n");

        ::chmod(folder.c_str(), 0755);
        EXPECT_THAT(outcome, HasSubstr(c.outcome));
        EXPECT_EQ(status_of(file).st_mode & 07777, c.file_mode);
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(read_bytes(file), outcome == "written" ? "new\n" : earlier);
        EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "report.txt");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// In a folder that several users share, a file stays the same file to all of
// them: its owner, group, permissions and every name it has.
TEST(TextFileDestination, FileKeepsItsOwnerGroupPermissionsAndNames)
{
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? testing::nobody : ::geteuid();
    const gid_t user_group = root ? testing::nobody_group : ::getegid();
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool second_name;
        bool needs_root;
    } cases[] = {
        {"another user's file", 0, 0, 0666, false, true},
        {"the user's file of a group the user is not in", user, 0, 0664, false, true},
        {"a file with a second name", user, user_group, 0640, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !root) {
            continue;
        }
        TempDir dir;
        ::chmod(dir.path().c_str(), 0777);
        const std::string file = dir / "report.txt";
        write_bytes(file, earlier);
        if (c.second_name) {
            ASSERT_EQ(::link(file.c_str(), (dir / "other name.txt").c_str()), 0);
        }
        if (root) {
            ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        }
        ::chmod(file.c_str(), c.mode);
        const struct stat before = status_of(file);

        EXPECT_EQ(attempt_as_user(file, "new\n"), "written");

        const struct stat after = status_of(file);
        EXPECT_EQ(read_bytes(file), "new\n");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (c.second_name) {
            EXPECT_EQ(read_bytes(dir / "other name.txt"), "new\n");
        }
        EXPECT_EQ(dir.names().size(), c.second_name ? 2U : 1U);
    }
}

// A link that another user planted in a sticky, world-writable folder is not
// followed when the kernel's protection of such links is on: the file it
// points to is left alone.
TEST(TextFileDestination, KernelsProtectionOfPlantedLinksApplies)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a link owned by another user";
    }
    if (read_bytes("/proc/sys/fs/protected_symlinks").substr(0, 1) != "1") {
        GTEST_SKIP() << "fs.protected_symlinks is off on this system";
    }
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string shared = dir / "shared";
    const std::string victim = dir / "victim.txt";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    write_bytes(victim, earlier);
    const std::string link = shared + "/report.txt";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), testing::nobody, testing::nobody_group), 0);

    EXPECT_THAT(attempt(link, "planted\n"), HasSubstr("Permission denied"));
    EXPECT_EQ(read_bytes(victim), earlier);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"shared", "victim.txt"}));
}

} // namespace
} // namespace vireloup
