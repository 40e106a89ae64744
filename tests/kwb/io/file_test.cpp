/*
 * Runs CFile and its helpers against real files, pipes and devices in a folder made for each test.
 * Failures are compared as whole messages ending in the error number, so both the wording and the
 * number are fixed here. Much of the rest concerns replacement: new content is built aside and
 * takes the target's name only once complete, so a failure at any earlier step must leave the old
 * file and no leftovers.
 */
#include "kwb/io/file.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "kwb/io/replacing_file.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

using testing::ElementsAre;

constexpr uint64_t kRoomy = 1 << 20;
// The number is EFBIG, a file grown past its permitted size, and not ENOSPC.
constexpr char kDiskFull[] = "CFile::Write() - fwrite return less then expected (27)";

// An action that succeeds gives "none", which then shows up as a mismatch. Exceptions of other
// types pass through and fail the test.
std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CFile::CException& failure) {
        return failure.FullMessage();
    }
    return "none";
}

mode_t PermissionsOf(const std::string& path) {
    // The standard gives these permissions their POSIX values, so the result compares directly
    // with octal modes.
    return static_cast<mode_t>(std::filesystem::status(path).permissions());
}

class File : public testing::Test {
protected:
    test::TempFolder folder_;
};

TEST_F(File, ReadLineTellsTheEndAndOptionallyAnEmptyLine) {
    // One CR before the LF is dropped and no more, so "b\r\r\n" gives "b\r". The last line has no
    // LF: its text is still handed over, but with false, so a caller that stops at false must look
    // at the line first. The byte 0xff must not pass for the end.
    const std::string path = folder_.Write("f", "a\r\n\nb\r\r\n\xff\r");
    for (const bool keepEmpty : {false, true}) {
        CFile file(path, "r");
        const std::pair<std::string, bool> expected[] = {
            {"a", true}, {"", keepEmpty}, {"b\r", true}, {"\xff", false}, {"", false}};
        // The old text must be gone even when the call returns false.
        std::string line = "stale";
        for (const auto& [text, result] : expected) {
            EXPECT_EQ(file.ReadLine(line, keepEmpty), result) << text;
            EXPECT_EQ(line, text);
        }
    }
}

TEST_F(File, ReadCharGivesOneCharacterForTheEnd) {
    CFile file(folder_.Write("f", "x"), "r");
    EXPECT_EQ(file.ReadChar(), 'x');
    // The first read at the end gives EOF cut down to a char, and only the next one gives nothing.
    // A real 0xff byte looks the same as that first answer.
    EXPECT_EQ(file.ReadChar(), '\xff');
    EXPECT_EQ(file.ReadChar(), std::nullopt);
}

TEST_F(File, StoresValuesLittleEndianAndLinesWithCrLf) {
    CFile file(folder_.Path("f"), "wb");
    // Without this flag, a program started by the host would inherit the open file.
    EXPECT_TRUE(fcntl(file.Descriptor(), F_GETFD) & FD_CLOEXEC);
    // The lowest byte goes first: 0x31 0x32 0x33 0x34, which reads as "1234".
    file.Write(int32_t{0x34333231});
    file.Write(uint8_t{'5'});
    EXPECT_EQ(file.WriteLine("6"), 3u);
    file.Close();
    EXPECT_EQ(folder_.Read("f"), "123456\r\n");

    file.Open(folder_.Path("f"), CFile::OpenFlags{});
    EXPECT_EQ(file.Read<int32_t>(), 0x34333231);
    EXPECT_EQ(file.Read<uint8_t>(), '5');
    // Five of the eight bytes are consumed, so three remain where four are needed; a partial value
    // must throw.
    EXPECT_THROW(file.Read<int32_t>(), CFile::CException);
}

TEST_F(File, ReportsWhatCannotBeOpenedOrRead) {
    CFile file(folder_.Path("f"), "w");
    std::string line;
    // The file is open for writing only, so reading gives EBADF, which must not be taken for the
    // end of the file.
    EXPECT_EQ(FailureOf([&] { file.ReadLine(line, true); }), "kwb::CFile::ReadChar() - fgetc failed (9)");
    EXPECT_EQ(FailureOf([&] { file.ReadAll(); }), "kwb::CFile-ReadAll() - fread failed (1)");
    EXPECT_EQ(FailureOf([&] { file.Open(folder_.Path("absent"), "r"); }), "fopen failed (2)");
    EXPECT_EQ(FailureOf([&] { file.Open(folder_.Path(), "r"); }), "fopen failed (21)");
    // The failed Open calls above left the object closed, which the next three lines rely on.
    // Write throws in that state, while WriteLine just reports 0 bytes.
    EXPECT_EQ(FailureOf([&] { file.ReadAll(); }), "kwb::CFile::ReadAll() - m_pFile is null (-1)");
    EXPECT_EQ(FailureOf([&] { file.Write(1); }), "CFile::Write() - fp is NULL (9)");
    EXPECT_EQ(file.WriteLine("x"), 0u);
}

// Each would block the open, or never end a read, before the open looked at what it found.
TEST_F(File, RefusesToReadWhatIsNoPlainFileWithoutWaitingForIt) {
    ASSERT_EQ(mkfifo(folder_.Path("fifo").c_str(), 0600), 0);
    // Reading a pipe is refused with EINVAL. Writing to one that has no reader gives ENXIO, the
    // answer of an open that does not wait, and a folder gives EISDIR in both directions.
    const struct {
        std::string path;
        const char* mode;
        const char* failure;
    } cases[] = {
        {folder_.Path("fifo"), "rb", "fopen failed (22)"}, {folder_.Path("fifo"), "r", "fopen failed (22)"},
        {folder_.Path("fifo"), "wb", "fopen failed (6)"},  {"/dev/zero", "rb", "fopen failed (22)"},
        {folder_.Path(), "rb", "fopen failed (21)"},       {folder_.Path(), "wb", "fopen failed (21)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureOf([&] { CFile(c.path, c.mode); }), c.failure) << c.path << ' ' << c.mode;
    }
    EXPECT_EQ(FailureOf([] { ReadWholeFile("/dev/zero", kRoomy); }), "fopen failed (22)");
    CFile("/dev/null", "wb").Write("a writer may name a device");
}

// A sparse file takes no room on the disk, however large it claims to be, and would all be read.
TEST_F(File, RefusesAWholeFileLargerThanItsReaderCanHoldBeforeReadingIt) {
    const std::string path = folder_.Write("f", "12345");
    // The limit is inclusive: five bytes pass a limit of 5 and fail one of 4.
    EXPECT_EQ(ReadWholeFile(path, 5), "12345");
    EXPECT_EQ(FailureOf([&] { ReadWholeFile(path, 4); }), "kwb::CFile-ReadAll() - file too large (27)");
    std::filesystem::resize_file(path, uint64_t{20} << 30);
    EXPECT_EQ(FailureOf([&] { ReadWholeFile(path, kRoomy); }), "kwb::CFile-ReadAll() - file too large (27)");
}

// Every thread that finds the folder gone asks for it again, and only one of them makes it.
TEST_F(File, ThreadsThatFindTheirFolderGoneAtOnceAllGetTheirFiles) {
    const std::string folder = folder_.Path("kept/");
    std::filesystem::create_directory(folder);
    // Asked for once, before the rounds, so the request must outlast each removal of the folder.
    RemakeWhenGone(folder);
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        std::filesystem::remove_all(folder);
        std::atomic<int> waiting = kThreads, failed = 0;
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                // Each thread counts itself down and then waits for the others, so that all eight
                // meet the missing folder together.
                for (--waiting; waiting > 0;) std::this_thread::yield();
                try {
                    CFile().CreateUnnamedTemp({.directory = folder, .suffix = "tmp"});
                } catch (const CFile::CException&) {
                    ++failed;
                }
            });
        }
        // Destroying the threads joins them. Only then is the count of failures final, and the
        // next round can remove the folder with nobody working in it.
        threads.clear();
        ASSERT_EQ(failed, 0) << round;
    }
}

TEST_F(File, AppendsAndUpdatesAsFopenWould) {
    const std::string path = folder_.Write("f", "ab");
    // Each temporary closes its file at the end of the statement, so the text is there for the
    // next one. Append gives "abc", "r+b" overwrites from the start without cutting, giving "Abc",
    // and "w+b" empties the file first.
    CFile(path, "ab").Write("c");
    CFile(path, "r+b").Write("A");
    EXPECT_EQ(folder_.Read("f"), "Abc");
    CFile(path, "w+b").Write("new");
    EXPECT_EQ(folder_.Read("f"), "new");
    CFile(folder_.Path("g"), "a").Write("made");
    EXPECT_EQ(folder_.Read("g"), "made");
}

TEST_F(File, AFullDiskFailsEveryWriterAndLeavesTheOldFile) {
    // Large enough to overflow the stream's buffer, so that the write itself fails. The short text
    // further down stays in the buffer and fails only at closing.
    const std::string large(100'000, 'n');
    const std::string source = folder_.Write("source", large);
    const std::string live = folder_.Write("live", "old");
    std::vector<std::string> failures;
    {
        const test::FullDisk fullDisk(10);
        CFile file(folder_.Path("plain"), "w");
        failures.push_back(FailureOf([&] { file.WriteLine(large); }));
        // Closing after a failed write must report the loss again.
        failures.push_back(FailureOf([&] { file.Close(); }));
        failures.push_back(FailureOf([&] { WriteWholeFile(live, large); }));
        failures.push_back(FailureOf([&] { WriteWholeFile(live, "noticed only when closing"); }));
        failures.push_back(FailureOf([&] { CFile::Copy(source, live); }));
    }
    EXPECT_THAT(failures, ElementsAre(kDiskFull, kDiskFull, kDiskFull, kDiskFull, "copy file failed (27)"));
    EXPECT_EQ(folder_.Read("live"), "old");
    // "plain" remains because it was opened under its own name; the writers that replace "live"
    // leave nothing aside.
    EXPECT_THAT(folder_.Files(), ElementsAre("live", "plain", "source"));
}

TEST_F(File, CopyAndMoveReplaceTheTargetOnlyWhenTheySucceed) {
    const std::string content(200'000, 'c');
    const std::string live = folder_.Write("live", "old");
    EXPECT_EQ(FailureOf([&] { CFile::Copy(folder_.Path("absent"), live); }), "copy file failed (2)");
    EXPECT_EQ(FailureOf([&] { CFile::Move(folder_.Path("absent"), live); }), "move file failed (2)");
    EXPECT_EQ(ReadWholeFile(live, kRoomy), "old");

    CFile::Copy(folder_.Write("source", content), live);
    EXPECT_EQ(ReadWholeFile(live, kRoomy), content);
    // An empty source is still a valid one and must replace the target.
    CFile::Move(folder_.Write("source", ""), live);
    EXPECT_EQ(ReadWholeFile(live, kRoomy), "");
    EXPECT_THAT(folder_.Files(), ElementsAre("live"));
}

TEST_F(File, MovesAcrossFileSystemsAndStaysPrivate) {
    // A rename cannot cross file systems, so Move has to carry the content over and then delete
    // the source.
    if (!IsDirectory("/dev/shm")) GTEST_SKIP() << "no second file system";
    CFile file;
    const CFileRemover source(file.CreateTemp({.directory = "/dev/shm", .prefix = "vornsdk_test"}));
    file.Write("secret");
    // Closing puts the buffered text into the file before Move looks at it by name.
    file.Close();
    CFile::Move(source.Path(), folder_.Write("live", "old"));
    EXPECT_EQ(folder_.Read("live"), "secret");
    // The mode comes from the private source, not from the old target.
    EXPECT_EQ(PermissionsOf(folder_.Path("live")), 0600u);
    EXPECT_FALSE(FileExists(source.Path()));
}

TEST_F(File, AnUnnamedFileIsPrivateAndReachedOnlyThroughItsDescriptor) {
    CFile file;
    file.CreateUnnamedTemp({.directory = folder_.Path(), .prefix = "spill", .suffix = "tmp"});
    struct stat status {};
    ASSERT_EQ(fstat(file.Descriptor(), &status), 0);
    EXPECT_EQ(status.st_nlink, 0u);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_TRUE(folder_.Files().empty());
    EXPECT_TRUE(file.IsUnreachable());

    file.Write("written");
    file.Rewind();
    EXPECT_EQ(file.ReadAll(), "written");
    // A failed creation also gives up the file that was open before, as the next line checks.
    EXPECT_EQ(FailureOf([&] { file.CreateUnnamedTemp({.directory = folder_.Path("absent")}); }), "open failed (2)");
    EXPECT_FALSE(file.IsOpen());
}

// A named file that others may cut: its content is read whole through the descriptor, or the read fails.
TEST_F(File, AFileThatOthersCanReachIsReadThroughItsDescriptorAndACutFailsTheRead) {
    CFile file;
    const CFileRemover removal(file.CreateTemp({.directory = folder_.Path(), .prefix = "spill"}));
    EXPECT_FALSE(file.IsUnreachable());
    file.Write("0123456789");
    // Reading through the descriptor bypasses the stream, so its buffer must be emptied first.
    file.Flush();
    EXPECT_EQ(ReadThroughDescriptor(file.Descriptor(), 10), "0123456789");
    // Reads start at the first byte each time, whatever was read before.
    EXPECT_EQ(ReadThroughDescriptor(file.Descriptor(), 4), "0123");

    ASSERT_EQ(truncate(removal.Path().c_str(), 6), 0);
    // Ten bytes are asked for and six are left: ENODATA, not a shorter string.
    EXPECT_EQ(FailureOf([&] { ReadThroughDescriptor(file.Descriptor(), 10); }), "file cut short (61)");
}

TEST_F(File, AReplacementShowsOnlyOnceCommitted) {
    const std::string live = folder_.Write("live", "old");
    // The temporary is destroyed without Commit, which discards its content.
    CReplacingFile(live).File().Write("abandoned");
    EXPECT_THAT(folder_.Files(), ElementsAre("live"));

    CReplacingFile replacement(live);
    replacement.File().Write("new");
    // With the text already out of the buffer, "old" below shows that it went to another file.
    replacement.File().Flush();
    EXPECT_EQ(folder_.Read("live"), "old");
    replacement.Commit();
    EXPECT_EQ(folder_.Read("live"), "new");
    EXPECT_THAT(folder_.Files(), ElementsAre("live"));
}

TEST_F(File, AReplacementFollowsTheUmaskUnlessPrivate) {
    // The umask belongs to the whole process, so it is put back before anything is checked. With
    // 002, the usual 0666 becomes 0664; the private file stays at 0600 although it replaces an
    // ordinary one.
    const mode_t previous = umask(002);
    WriteWholeFile(folder_.Path("shared"), "x");
    WriteWholeFile(folder_.Write("ticket", "old"), "x", FilePermissions::Private);
    umask(previous);
    EXPECT_EQ(PermissionsOf(folder_.Path("shared")), 0664u);
    EXPECT_EQ(PermissionsOf(folder_.Path("ticket")), 0600u);
}

TEST_F(File, OnlyAPlainFileIsReplaced) {
    ASSERT_EQ(mkfifo(folder_.Path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(FailureOf([&] { WriteWholeFile(folder_.Path("pipe"), "x"); }), "fopen failed (22)");
    EXPECT_EQ(FailureOf([&] { WriteWholeFile(folder_.Path("absent/f"), "x"); }), "fopen failed (2)");
}

}  // namespace
}  // namespace kwb
