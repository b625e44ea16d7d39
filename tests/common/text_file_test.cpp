/*
 * Exercises write_text_file and read_whole_file on real files inside a temporary directory made
 * for the test. Most tests set up an earlier file or link, make a call, then compare bytes, mode
 * or inode as well as the directory listing, so that a leftover helper file is noticed just like
 * wrong contents. Failing and partial writes come from a replacement write call handed in as the
 * last argument, or from a real resource limit. Resource limits, signal handling and user identity
 * are changed only in a child process, which reports back through its status.
 */
#include "common/text_file.hpp"

#include "common/child_process.hpp"
#include "common/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vireloup {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::read_bytes;
using testing::run_in_child;
using testing::TempDir;
using testing::write_bytes;

// 50 bytes long, so it fits under the 64-byte limit set in the file size test. It differs from the
// texts written over it, so a cut, mixed or replaced file shows up in a comparison.
const std::string earlier = "earlier contents\nthat must survive a failed write\n";

// Keeps the permission, set-ID and sticky bits and drops the file type. stat follows links, so a
// link reports its target. When stat fails, the zeroed struct gives 0.
mode_t mode_of(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// An unchanged inode number after a write shows that the same file was written again. Renaming a
// finished helper file over it would leave a different number behind. Links are followed here too.
ino_t inode_of(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

TEST(TextFile, WritesUtf8WithTheChosenLineEnding)
{
    // With CrLf, two newlines in a row become two full pairs, the three UTF-8 bytes of the bullet
    // pass through untouched, and a text without a final newline does not gain one.
    const struct {
        LineEnding ending;
        std::string text;
        std::string bytes;
    } cases[] = {
        {LineEnding::Lf, "a\n\u2022 b\n\n", "a\n\xE2\x80\xA2 b\n\n"},
        {LineEnding::CrLf, "a\n\u2022 b\n\n", "a\r\n\xE2\x80\xA2 b\r\n\r\n"},
        {LineEnding::CrLf, "{\n  \"x\": 1\n}", "{\r\n  \"x\": 1\r\n}"},
        {LineEnding::Lf, "", ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The path is the same for each case, so from the second case on an existing file is
        // replaced. The last case has to turn a file with contents into an empty one.
        const std::string path = dir / "out.txt";
        ASSERT_TRUE(write_text_file(path, c.text, c.ending).has_value());
        EXPECT_EQ(read_bytes(path), c.bytes);
    }
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
}

TEST(TextFile, ReplacesAnExistingFileKeepingItsPermissions)
{
    TempDir dir;
    const std::string path = dir / "report.txt";
    // Much longer than the new text: a write that did not cut the file would leave x characters
    // after "short\n".
    write_bytes(path, std::string(10000, 'x'));
    ::chmod(path.c_str(), 0640);

    ASSERT_TRUE(write_text_file(path, "short\n", LineEnding::Lf).has_value());
    EXPECT_EQ(read_bytes(path), "short\n");
    // Under the common umask 022 a newly created file would be 0644, so a mode lost during
    // replacement is visible here.
    EXPECT_EQ(mode_of(path), 0640U);
    EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
}

TEST(TextFile, NewFileGetsTheUsualPermissions)
{
    TempDir dir;
    // The mask belongs to the whole process, so it is put back before an assertion can leave the
    // test. A new file asks for 0666, and 0666 with the bits of 027 cleared is 0640. A helper file
    // created with private permissions and never adjusted would show 0600 instead.
    const mode_t previous = ::umask(027);
    const auto written = write_text_file(dir / "new.txt", "x\n", LineEnding::Lf);
    ::umask(previous);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(mode_of(dir / "new.txt"), 0640U);
}

TEST(TextFile, WritesThroughSymbolicLinksToTheirTarget)
{
    TempDir dir;
    fs::create_directory(dir / "real");
    write_bytes(dir / "real/target.txt", earlier);
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory. "chain" adds a second hop, and "dangling" names a file that does not exist yet in
    // a folder that does.
    fs::create_symlink("real/target.txt", dir / "relative");
    fs::create_symlink(dir / "relative", dir / "chain");
    fs::create_symlink("real/created.txt", dir / "dangling");
    const ino_t inode = inode_of(dir / "real/target.txt");

    for (const char* link : {"relative", "chain"}) {
        SCOPED_TRACE(link);
        // The link's name is part of the text, so the second round cannot pass on what the first
        // one wrote.
        const std::string text = std::string("through ") + link + "\n";
        ASSERT_TRUE(write_text_file(dir / link, text, LineEnding::Lf).has_value());
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(read_bytes(dir / "real/target.txt"), text);
        // The file that the kernel opened through the link is the one written.
        EXPECT_EQ(inode_of(dir / "real/target.txt"), inode);
    }
    // Creating through a dangling link must make the file in "real" and leave the link itself as a
    // link.
    ASSERT_TRUE(write_text_file(dir / "dangling", "made\n", LineEnding::Lf).has_value());
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(read_bytes(dir / "real/created.txt"), "made\n");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"chain", "dangling", "real", "relative"}));
    // names() lists only the top folder, so helper files left beside the targets are looked for
    // here. The two entries are target.txt and created.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
}

TEST(TextFile, NameOfTheLongestLengthCanBeWrittenAndReplaced)
{
    TempDir dir;
    // A helper file named by adding a suffix to this name would exceed the limit and could not be
    // created. The second write covers the same problem when a file already stands there.
    const std::string path = dir / (std::string(251, 'n') + ".txt"); // 255 bytes, the limit
    ASSERT_TRUE(write_text_file(path, "first\n", LineEnding::Lf).has_value());
    ASSERT_TRUE(write_text_file(path, "second\n", LineEnding::Lf).has_value());
    EXPECT_EQ(read_bytes(path), "second\n");
    EXPECT_EQ(dir.names().size(), 1U);
}

TEST(TextFile, LinkLoopIsAnError)
{
    TempDir dir;
    // Each link leads to the other, so following them never ends and the system gives up with
    // ELOOP.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    const auto written = write_text_file(dir / "a", "x\n", LineEnding::Lf);
    ASSERT_FALSE(written.has_value());
    EXPECT_THAT(written.error(), HasSubstr("symbolic links"));
}

TEST(TextFile, FailuresGiveTheSystemsDescriptionAndCreateNothing)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    write_bytes(dir / "plain", earlier);
    // Covers a missing parent folder, a folder as the target, a plain file used as a folder, and
    // an empty path. The message must hold both the system's text and the path as it was passed
    // in.
    const struct {
        std::string path;
        const char* description;
    } cases[] = {
        {dir / "missing/report.txt", "No such file or directory"},
        {dir / "folder", "Is a directory"},
        {dir / "plain/report.txt", "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto written = write_text_file(c.path, "x\n", LineEnding::Lf);
        ASSERT_FALSE(written.has_value()) << c.path;
        EXPECT_THAT(written.error(), HasSubstr(c.description));
        EXPECT_THAT(written.error(), HasSubstr(c.path));
    }
    EXPECT_EQ(dir.names(), (std::set<std::string>{"folder", "plain"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    // The third case walks through this file as if it were a folder, so its contents are checked
    // as well.
    EXPECT_EQ(read_bytes(dir / "plain"), earlier);
}

// Writes `limit` bytes in total, then fails like a full disk.
WriteCall failing_after(std::size_t limit)
{
    return [limit, written = std::size_t{0}](int fd, const char* data, std::size_t size) mutable -> long {
        // The count is kept in the closure and runs on over calls. With a limit of 5 and 1000
        // bytes to write, the first call stores 5 and returns 5, and the next one finds the limit
        // reached and fails. With a limit of 0 the first call fails.
        if (written >= limit) {
            errno = ENOSPC;
            return -1;
        }
        // written is below limit at this point, so the subtraction cannot wrap around.
        const std::size_t part = std::min(size, limit - written);
        const long result = static_cast<long>(::write(fd, data, part));
        written += part;
        return result;
    };
}

TEST(TextFile, FailedWriteLeavesTheEarlierFileWhole)
{
    // Zero fails before a single byte is stored, five after a short write that looked like
    // progress.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{5}}) {
        SCOPED_TRACE(limit);
        TempDir dir;
        const std::string path = dir / "report.txt";
        write_bytes(path, earlier);
        const auto written =
            write_text_file(path, std::string(1000, 'n'), LineEnding::Lf, failing_after(limit));
        ASSERT_FALSE(written.has_value());
        EXPECT_THAT(written.error(), HasSubstr("No space left on device"));
        EXPECT_EQ(read_bytes(path), earlier);
        EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
    }
}

TEST(TextFile, FailedWriteOfANewFileLeavesNothing)
{
    TempDir dir;
    // The text is five bytes long, so a limit of 2 stops it partway.
    ASSERT_FALSE(write_text_file(dir / "new.txt", "text\n", LineEnding::Lf, failing_after(2)).has_value());
    EXPECT_TRUE(dir.names().empty());
}

// A new file appears under its name only once it is whole: while it is being
// written, nothing (no empty or part-written file) stands there.
TEST(TextFile, NewFileAppearsOnlyWhenWhole)
{
    TempDir dir;
    const std::string path = dir / "new.txt";
    bool seen_during_write = false;
    const WriteCall watching = [&](int fd, const char* data, std::size_t size) -> long {
        // symlink_status does not follow links, so even a dangling link under this name would
        // count. Once set, the flag stays set, whatever later calls find.
        seen_during_write = seen_during_write || fs::exists(fs::symlink_status(path));
        return static_cast<long>(::write(fd, data, size));
    };
    ASSERT_TRUE(write_text_file(path, "text\n", LineEnding::Lf, watching).has_value());
    EXPECT_FALSE(seen_during_write);
    EXPECT_EQ(read_bytes(path), "text\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"new.txt"});
}

TEST(TextFile, ShortAndInterruptedWritesAreCarriedOn)
{
    TempDir dir;
    bool interrupted = false;
    // The first call fails with EINTR and stores nothing, so the same bytes must be offered again.
    // After that at most 3 bytes go through at a time: the 25 bytes of the converted text need
    // nine more calls, each starting where the last one stopped.
    const WriteCall trickle = [&interrupted](int fd, const char* data, std::size_t size) -> long {
        if (!interrupted) {
            interrupted = true;
            errno = EINTR;
            return -1;
        }
        return static_cast<long>(::write(fd, data, std::min<std::size_t>(size, 3)));
    };
    const std::string text = "a line\nand another one\n";
    ASSERT_TRUE(write_text_file(dir / "t.txt", text, LineEnding::CrLf, trickle).has_value());
    EXPECT_EQ(read_bytes(dir / "t.txt"), "a line\r\nand another one\r\n");
}

TEST(TextFile, FileSizeLimitFailsTheWriteAndKeepsTheEarlierFile)
{
    TempDir dir;
    const std::string path = dir / "session.vrl";
    write_bytes(path, earlier);
    // A real failure of the write call: the process may not write past 64 bytes.
    const int status = run_in_child([&path] {
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write call returns EFBIG instead, and the code under test gets to handle
        // it.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto written = write_text_file(path, std::string(4096, 'n'), LineEnding::Lf);
        // Zero is returned only if the write failed and the message names the right cause; a
        // success or another error gives 1.
        return !written && written.error().find("File too large") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), earlier);
    EXPECT_EQ(dir.names(), std::set<std::string>{"session.vrl"});
}

// In a folder where no new file can be made, a writable file is written in
// place. The child gives up root (who may write anywhere) when it has it.
class InPlaceWrite : public ::testing::Test {
protected:
    // The order matters. The folder must be writable while the file is made, and 0555 comes last
    // to stop new entries. The file gets 0666 and the folder stays searchable for everyone, so the
    // ordinary user that the child turns into can still reach and write it.
    void SetUp() override
    {
        ::chmod(dir.path().c_str(), 0755);
        write_bytes(path, earlier);
        ::chmod(path.c_str(), 0666);
        ::chmod(dir.path().c_str(), 0555);
    }
    // Removing entries needs write permission on the folder, so it is given back before the
    // members are destroyed.
    void TearDown() override { ::chmod(dir.path().c_str(), 0755); }

    // Must stay ahead of path, which is built from it: members are initialised in the order they
    // are declared.
    TempDir dir;
    std::string path = dir / "report.txt";
};

TEST_F(InPlaceWrite, WritesTheFileItselfWhenNothingCanBeCreatedBesideIt)
{
    const ino_t inode = inode_of(path);
    // The child can only hand back a number: 0 for the expected outcome, 1 for another outcome, 2
    // when it could not give up root. The files are then inspected by the parent.
    const int status = run_in_child([this] {
        if (!testing::act_as_ordinary_user()) {
            return 2;
        }
        return write_text_file(path, "new\n", LineEnding::CrLf).has_value() ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), "new\r\n");
    // The same inode proves that the file was not swapped for a new one.
    EXPECT_EQ(inode_of(path), inode);
    EXPECT_EQ(mode_of(path), 0666U);
    EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
}

TEST_F(InPlaceWrite, FileThatMayNotBeReplacedIsWrittenInPlace)
{
    // In a sticky folder only a file's owner may replace it; others may still write it.
    if (::geteuid() != 0) {
        // Without root, the file made in SetUp belongs to the very user who writes, and an owner
        // may replace it.
        GTEST_SKIP() << "needs a file owned by another user";
    }
    ::chmod(dir.path().c_str(), 01777);
    // Mode 01777 lets the child create a helper file here, unlike in the other tests of this
    // fixture. The refusal comes only when that file is to be renamed over one owned by root, so
    // the fallback has to start from this later step too.
    const ino_t inode = inode_of(path);
    const int status = run_in_child([this] {
        if (!testing::act_as_ordinary_user()) {
            return 2;
        }
        return write_text_file(path, "new\n", LineEnding::Lf).has_value() ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), "new\n");
    EXPECT_EQ(inode_of(path), inode);
    EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
}

TEST_F(InPlaceWrite, FailureInPlacePutsTheEarlierContentsBack)
{
    const int status = run_in_child([this] {
        if (!testing::act_as_ordinary_user()) {
            return 2;
        }
        // Seven bytes get through, enough to damage the file when written over it. The replacement
        // call keeps failing from then on, so putting the contents back cannot go through it, and
        // the old bytes have to be held before the first write.
        const auto written = write_text_file(path, std::string(500, 'n'), LineEnding::Lf, failing_after(7));
        return !written && written.error().find("No space left") != std::string::npos ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), earlier);
}

// With no file under this name there is nothing to write in place, so the refusal to create one
// has to reach the caller.
TEST_F(InPlaceWrite, NewFileInAFolderThatRefusesIsAnError)
{
    const int status = run_in_child([this] {
        if (!testing::act_as_ordinary_user()) {
            return 2;
        }
        const auto written = write_text_file(dir / "new.txt", "x\n", LineEnding::Lf);
        return !written && written.error().find("Permission denied") != std::string::npos ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
}

// Renaming a finished file over a device would put a regular file where the device was, so it has
// to be opened and written itself.
TEST(TextFile, DeviceIsWrittenDirectly)
{
    EXPECT_TRUE(write_text_file("/dev/null", "discarded\n", LineEnding::Lf).has_value());
}

TEST(TextFile, ReadsEveryByteOrDescribesTheFailure)
{
    TempDir dir;
    // The length is given because construction from a plain literal would stop at the NUL: 3 bytes
    // of byte order mark and 7 more make 10. The literal is split so that the letter a is not
    // taken as another digit of the hex escape before it.
    const std::string bytes("\xEF\xBB\xBF"
                            "a\r\nb\0c\xFF",
                            10);
    write_bytes(dir / "bytes", bytes);
    fs::create_directory(dir / "folder");

    EXPECT_EQ(read_whole_file(dir / "bytes"), bytes);
    // Large enough that a reader with a small fixed buffer has to loop and join the pieces.
    const auto big = std::string(200000, 'z');
    write_bytes(dir / "big", big);
    EXPECT_EQ(read_whole_file(dir / "big"), big);

    const auto missing = read_whole_file(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), dir / "missing" + ": No such file or directory");
    // On Linux a folder can be opened for reading and only the read fails, so an error from either
    // step must be reported.
    const auto folder = read_whole_file(dir / "folder");
    ASSERT_FALSE(folder.has_value());
    EXPECT_THAT(folder.error(), HasSubstr("Is a directory"));
}

// The bounded reader takes a regular file of at most `limit` bytes and
// nothing else, without waiting on a pipe or reading a device to no end.
TEST(TextFile, BoundedReadTakesSmallRegularFilesOnly)
{
    TempDir dir;
    write_bytes(dir / "ten", "0123456789");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ::symlink("/dev/zero", (dir / "zero").c_str());
    fs::create_directory(dir / "folder");
    write_bytes(dir / "sparse", "");
    // Three gibibytes in size with no data stored. The value is beyond a signed 32-bit integer,
    // hence the shift on off_t. The reader should refuse by size without reading any of it.
    ASSERT_EQ(::truncate((dir / "sparse").c_str(), off_t{3} << 30), 0);

    // The limit is inclusive: ten bytes pass with a limit of 10, and the same file is refused
    // below with 9.
    EXPECT_EQ(read_whole_file(dir / "ten", 10), "0123456789");
    EXPECT_EQ(read_whole_file(dir / "ten", 100), "0123456789");
    const std::vector<std::pair<std::string, std::string>> refused{
        {"ten", "File too large"},      {"sparse", "File too large"},
        {"fifo", "Not a regular file"}, {"zero", "Not a regular file"},
        {"folder", "Is a directory"},   {"missing", "No such file or directory"},
    };
    for (const auto& [name, reason] : refused) {
        const auto read = read_whole_file(dir / name, 9);
        ASSERT_FALSE(read.has_value()) << name;
        EXPECT_EQ(read.error(), dir / name + ": " + reason);
    }
}

} // namespace
} // namespace vireloup
