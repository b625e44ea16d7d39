#include "project/extract_plugins.hpp"

#include "deep_tree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vireloup {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string fixture(const char* name)
{
    return std::string(VIRELOUP_TEST_DATA_DIR) + "/projects/" + name;
}

class ExtractPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vireloup-extract-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Others may pass through, for the test that reads as another user.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(ExtractPlugins, RealProjects)
{
    struct Expected {
        const char* file;
        std::vector<std::string> names;
    };
    for (const auto& [file, names] : {
             Expected{"vst-and-vsti.rpp", {"ReaComp", "ReaSynth"}},
             // Holds "VST3: Clarity M (TC Electronic) (6ch)", which gives no name.
             Expected{"mixing-template.rpp", {"ReaComp", "ReaEQ", "ReaVerb", "ReaXcomp"}},
             Expected{"master-template.rpp",
                      {"ReaComp", "ReaDelay", "ReaEQ", "ReaLimit", "ReaVerb", "ReaXcomp"}},
             Expected{"vst3-chain.rpp", {"SPAN", "filtros2"}},
         }) {
        const auto found = extract_plugins(fixture(file));
        ASSERT_TRUE(found.has_value()) << file << ": " << found.error();
        EXPECT_EQ(std::vector<std::string>(found->begin(), found->end()), names) << file;
    }
}

TEST_F(ExtractPlugins, DecodesTheFileBeforeMatching)
{
    // A CR LF inside a name is one LF; a byte-order mark does not hide the
    // first tag; broken bytes vanish from a name that is still collected.
    const std::string path = write("decoded.rpp", "\xEF\xBB\xBF<VST \"VST: Foo\r\nBar (V)\" x 0 \"\"\r\n"
                                                  "<VST \"VST3: Re\xFF"
                                                  "a\xE2\x80"
                                                  "EQ (Cockos)\"\r");
    const auto found = extract_plugins(path);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_THAT(*found, ElementsAre("Foo\nBar", "ReaEQ"));
}

TEST_F(ExtractPlugins, FilesWithoutNamesGiveTheEmptySet)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 7919) & 0xFF);
    }
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"empty.rpp", ""},
          {"invalid.rpp", "\xFF\xFE\xC0\x80\xED\xA0\x80\xF8"},
          {"binary.rpp", binary},
          {"no-plugins.rpp", "<REAPER_PROJECT 0.1 \"7.0/linux\"\n  <TRACK\n  >\n>\n"}}) {
        const auto found = extract_plugins(write(name, bytes));
        ASSERT_TRUE(found.has_value()) << name << ": " << found.error();
        EXPECT_THAT(*found, IsEmpty()) << name;
    }
}

TEST_F(ExtractPlugins, FailuresCarryTheSystemsDescription)
{
    const std::string file = write("plain.rpp", "<VST \"VST: A\"");
    EXPECT_EQ(extract_plugins((dir_ / "missing.rpp").string()).error(), "No such file or directory");
    EXPECT_EQ(extract_plugins(dir_.string()).error(), "Is a directory");
    EXPECT_EQ(extract_plugins(file + "/inside.rpp").error(), "Not a directory");
    EXPECT_EQ(extract_plugins("").error(), "No such file or directory");
    // A NUL names no file: not the file named by the text before it, nor its folder.
    const auto nul = std::unexpected(std::string("The path holds a NUL character, which no file name can"));
    EXPECT_EQ(extract_plugins(file + std::string(1, '\0') + "ignored"), nul);
    EXPECT_EQ(extract_plugins(dir_.string() + std::string(1, '\0') + "/plain.rpp"), nul);
    // Reading the start of the process's own memory fails with an I/O error.
    EXPECT_EQ(extract_plugins("/proc/self/mem").error(), "Input/output error");
}

// A project deeper than one path can name, as the listing of its library
// gives it: read through the folders on its way. A deep path that leads
// nowhere fails as a short one does.
TEST_F(ExtractPlugins, ProjectsDeeperThanOnePathCanName)
{
    std::string deep = dir_.string();
    while (deep.size() < PATH_MAX + 500) {
        deep += '/' + std::string(200, 'd');
    }
    testing::make_deep_folders(deep);
    const std::string text =
        "<REAPER_PROJECT\n<VST \"VST3: Deep (North)\" deep.vst3 0 \"\" 0<00> \"\"\n>\n>\n";
    testing::write_deep_file(deep + "/deep.rpp", text.size(), {{0, text}});

    const auto names = extract_plugins(deep + "/deep.rpp");
    ASSERT_TRUE(names) << names.error();
    EXPECT_THAT(*names, ElementsAre("Deep"));
    EXPECT_EQ(extract_plugins(deep + "/missing.rpp").error(), "No such file or directory");
    EXPECT_EQ(extract_plugins(deep + "/missing/x/../deep.rpp").error(), "No such file or directory");
    EXPECT_EQ(extract_plugins(deep + "/" + std::string(300, 'n') + ".rpp").error(), "File name too long");
    testing::remove_deep(deep);
}

TEST_F(ExtractPlugins, UnreadableFile)
{
    const std::string path = write("locked.rpp", "<VST \"VST: A\"");
    fs::permissions(path, fs::perms::none);
    if (::geteuid() != 0) {
        EXPECT_EQ(extract_plugins(path).error(), "Permission denied");
        return;
    }
    // Root reads anything: read as nobody, in a child process.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string answer = "could not become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const auto found = extract_plugins(path);
            answer = found ? "read" : found.error();
        }
        [[maybe_unused]] const auto written = ::write(pipe_ends[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(answer, "Permission denied");
}

// A file whose size is unknown in advance (a pipe) is read to its end.
TEST_F(ExtractPlugins, ReadsAPipeToItsEnd)
{
    const fs::path fifo = dir_ / "stream.rpp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for writing before the reader comes, so the reader cannot see
    // the end before the text; more than a pipe holds, so reading waits.
    const int writer_end = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer_end, 0);
    std::thread writer([writer_end] {
        const std::string text = std::string(300'000, 'x') + "<VST \"VST: Late (V)\"";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = ::write(writer_end, text.data() + done, text.size() - done);
            if (wrote <= 0) {
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
        ::close(writer_end);
    });
    const auto found = extract_plugins(fifo.string());
    writer.join();
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_THAT(*found, ElementsAre("Late"));
}

// A named pipe whose writer comes after the reader is read once the writer
// has written it: waiting for the writer is what the user asked for.
TEST_F(ExtractPlugins, WaitsForThePipesWriter)
{
    const fs::path fifo = dir_ / "later.rpp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Opening for writing succeeds only while a reader holds the pipe
        // open; a reader that already gave up leaves nothing to write to.
        int fd = -1;
        for (int attempt = 0; attempt < 500 && fd < 0; ++attempt) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (fd >= 0) {
            const std::string text = "<VST \"VST: Late (V)\"";
            [[maybe_unused]] const auto wrote = ::write(fd, text.data(), text.size());
            ::close(fd);
        }
    });
    const auto found = extract_plugins(fifo.string());
    writer.join();
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_THAT(*found, ElementsAre("Late"));
}

// A shell's process substitution gives an unnamed pipe as /dev/fd/N; its
// writer may have finished before the read begins, and nothing is waited for.
TEST_F(ExtractPlugins, ReadsAnUnnamedPipeWhoseWriterHasFinished)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = "<VST \"VST: Done (V)\"";
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    const auto found = extract_plugins("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_THAT(*found, ElementsAre("Done"));
}

// An endless device is refused before it is read.
TEST_F(ExtractPlugins, DevicesAreRefused)
{
    EXPECT_EQ(extract_plugins("/dev/zero").error(), "Not a regular file");
}

// 1 GiB of zeros (a sparse file) and a plug-in at its very end.
TEST_F(ExtractPlugins, OneGigabyteFile)
{
    const std::string path = write("huge.rpp", "");
    const std::string tail = "<VST \"VST: AtTheEnd (V)\"";
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        constexpr off_t gigabyte = off_t{1} << 30;
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), gigabyte), static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    const auto found = extract_plugins(path);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_THAT(*found, ElementsAre("AtTheEnd"));
}

} // namespace
} // namespace vireloup
