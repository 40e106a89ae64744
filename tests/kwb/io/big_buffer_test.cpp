#include "kwb/io/big_buffer.hpp"

#include <gmock/gmock.h>

#include <filesystem>

#include "kwb/base/exceptions.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

TEST(BigBuffer, SpillsToAPrivateFileOnlyBeyondItsLimit) {
    using std::filesystem::perms;
    const test::TempFolder folder;
    {
        KWBBigBuffer buffer(5, {folder.Path(), "big", "tmp"});
        buffer.Write("123");
        buffer.Write("45");
        EXPECT_EQ(buffer.GetData(), "12345");
        EXPECT_TRUE(folder.Files().empty());

        buffer.Write("6");
        EXPECT_EQ(buffer.GetData(), "123456");
        buffer.Write("7");
        EXPECT_EQ(buffer.GetData(), "1234567");
        ASSERT_EQ(folder.Files().size(), 1u);
        EXPECT_EQ(std::filesystem::status(folder.Path(folder.Files()[0])).permissions(),
                  perms::owner_read | perms::owner_write);

        buffer.Clear();
        buffer.Write("abcdefg");
        EXPECT_EQ(buffer.GetData(), "abcdefg");
    }
    EXPECT_TRUE(folder.Files().empty());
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
        failedAtFlush.Write("still buffered");
        EXPECT_THROW(failedAtFlush.GetData(), KWBAppExcep);
    }
    EXPECT_THROW(failedAtWrite.GetData(), KWBAppExcep);
    EXPECT_THROW(failedAtFlush.GetData(), KWBAppExcep);
}

}  // namespace
}  // namespace kwb
