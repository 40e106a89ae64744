/*
 * Drives a buffer that keeps its content in memory up to a limit and moves it to an unnamed file
 * beyond that. GetData must give the whole content at each stage or throw, and a write after it
 * must still append.
 */
#include "kwb/io/big_buffer.hpp"

#include <gmock/gmock.h>

#include "kwb/base/exceptions.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/unnamed_files.hpp"

namespace kwb {
namespace {

TEST(BigBuffer, SpillsToAFileWithoutANameOnlyBeyondItsLimit) {
    const test::TempFolder folder;
    KWBBigBuffer buffer(5, {folder.Path(), "big", "tmp"});
    buffer.Write("123");
    buffer.Write("45");
    EXPECT_EQ(buffer.GetData(), "12345");
    EXPECT_FALSE(buffer.IsSpilled());

    // Five bytes filled the limit of 5 exactly and stayed in memory; this sixth is the first
    // beyond it.
    buffer.Write("6");
    EXPECT_EQ(buffer.GetData(), "123456");
    buffer.Write("7");
    EXPECT_EQ(buffer.GetData(), "1234567");
    EXPECT_TRUE(buffer.IsSpilled());
    EXPECT_TRUE(folder.Files().empty());
    EXPECT_EQ(test::UnnamedFilesIn(folder.Path()), 1u);

    buffer.Clear();
    EXPECT_EQ(test::UnnamedFilesIn(folder.Path()), 0u);
    buffer.Write("abcdefg");
    EXPECT_EQ(buffer.GetData(), "abcdefg");
}

TEST(BigBuffer, KeepsItsContentWhenNoFileCanBeMade) {
    const test::TempFolder folder;
    KWBBigBuffer buffer(4, {.directory = folder.Path("absent")});
    buffer.Write("kept");
    EXPECT_THAT([&] { buffer.Write("!"); }, testing::ThrowsMessage<KWBAppExcep>("open failed (2)"));
    EXPECT_EQ(buffer.GetData(), "kept");
}

TEST(BigBuffer, NeverHandsOutATruncatedContent) {
    const test::TempFolder folder;
    KWBBigBuffer failedAtWrite(0, {.directory = folder.Path()});
    KWBBigBuffer failedAtFlush(0, {.directory = folder.Path()});
    {
        const test::FullDisk fullDisk(4);
        EXPECT_THROW(failedAtWrite.Write(std::string(100'000, 'x')), KWBAppExcep);
        // Short text is accepted here and fails only when GetData needs it in the file.
        failedAtFlush.Write("still buffered");
        EXPECT_THROW(failedAtFlush.GetData(), KWBAppExcep);
    }
    // The disk has room again, yet the earlier failure must stick, since bytes were lost.
    EXPECT_THROW(failedAtWrite.GetData(), KWBAppExcep);
    EXPECT_THROW(failedAtFlush.GetData(), KWBAppExcep);
}

}  // namespace
}  // namespace kwb
