#include "kwb/io/shared_file.hpp"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kwb/io/file.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

constexpr uint64_t kRoomy = 1024;

// As `cp` writes over a file, and then as a restore sets its modification time back.
void RewriteInPlace(const std::string& path, std::string_view bytes) {
    const auto modified = std::filesystem::last_write_time(path);
    std::filesystem::resize_file(path, 0);
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
    std::filesystem::last_write_time(path, modified);
}

TEST(SharedFile, GivesEveryReaderOneCopyOfTheBytesThatTheFileHoldsNow) {
    const test::TempFolder folder;
    const std::string path = folder.Write("data", "first");
    const auto held = ReadSharedFile(path, kRoomy);
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(ReadSharedFile(path, kRoomy), held);

    // Written in place, with the same bytes and then with others of the same size, and then replaced by a rename:
    // only the same bytes are shared, and the copy held so far stays as it was.
    RewriteInPlace(path, "first");
    EXPECT_EQ(ReadSharedFile(path, kRoomy), held);
    RewriteInPlace(path, "fir5t");
    EXPECT_EQ(*ReadSharedFile(path, kRoomy), "fir5t");
    std::filesystem::rename(folder.Write("new", "second"), path);
    EXPECT_EQ(*ReadSharedFile(path, kRoomy), "second");
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(ReadSharedFile(folder.Write("copy", "first"), kRoomy), held);
}

// Each of these changes the file's status while its bytes stay, and many reads meet one of them half-way.
TEST(SharedFile, ReadsAFileWhoseStatusChangesWhileItIsRead) {
    const test::TempFolder folder;
    const std::string content(4 << 20, 'r');
    const std::string path = folder.Write("data", content);
    const std::string second = folder.Path("second");
    std::atomic<bool> reading = true;
    std::thread changer([&] {
        for (int round = 0; reading; ++round) {
            chmod(path.c_str(), round % 2 ? 0600 : 0644);
            round % 2 ? unlink(second.c_str()) : ::link(path.c_str(), second.c_str());
        }
    });
    for (int read = 0; read < 40; ++read) {
        std::shared_ptr<const std::string> held;
        EXPECT_NO_THROW(held = ReadSharedFile(path, content.size())) << read;
        if (held) {
            EXPECT_EQ(held->size(), content.size());
        }
    }
    reading = false;
    changer.join();
}

TEST(SharedFile, RefusesWhatIsNoFile) {
    const test::TempFolder folder;
    // A link to a device that gives no bytes, or endless ones.
    const std::string device = folder.Path("device");
    std::filesystem::create_symlink("/dev/null", device);
    for (const std::string& path : {folder.Path("missing"), folder.Path(), device}) {
        EXPECT_THROW(ReadSharedFile(path, kRoomy), CFile::CException) << path;
    }
}

TEST(SharedFile, RefusesAFileLargerThanItsReaderCanHold) {
    const test::TempFolder folder;
    const std::string path = folder.Write("data", "12345");
    EXPECT_EQ(*ReadSharedFile(path, 5), "12345");
    EXPECT_THROW(ReadSharedFile(path, 4), CFile::CException);
}

}  // namespace
}  // namespace kwb
