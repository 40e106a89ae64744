#include "kwb/io/shared_file.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "kwb/io/file.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

constexpr uint64_t kRoomy = 1024;

TEST(SharedFile, GivesEveryReaderOneCopyWhileTheFileStaysAsItWas) {
    const test::TempFolder folder;
    const std::string path = folder.Write("data", "first");
    const auto held = ReadSharedFile(path, kRoomy);
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(ReadSharedFile(path, kRoomy), held);

    // Written in place with the same bytes, and then replaced by a rename: each time the file is read afresh, and
    // the copy held so far stays as it was.
    std::filesystem::resize_file(path, 0);
    std::ofstream(path, std::ios::binary | std::ios::app) << "first";
    const auto rewritten = ReadSharedFile(path, kRoomy);
    EXPECT_NE(rewritten, held);
    EXPECT_EQ(*rewritten, "first");
    std::filesystem::rename(folder.Write("new", "second"), path);
    EXPECT_EQ(*ReadSharedFile(path, kRoomy), "second");
    EXPECT_EQ(*held, "first");
}

TEST(SharedFile, RefusesWhatIsNoFile) {
    const test::TempFolder folder;
    for (const std::string& path : {folder.Path("missing"), folder.Path()}) {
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
