#include "kwb/archive/zip_reader.hpp"

#include <gmock/gmock.h>

#include "kwb/archive/zip_extractor.hpp"
#include "kwb/base/exceptions.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

TEST(ZipReader, SaysWhyAFileDoesNotOpen) {
    const test::TempFolder folder;
    const std::pair<std::string, const char*> cases[] = {
        {folder.Path("missing.zip"), "file not found"},
        {folder.Write("text.zip", "just some text, and enough of it"), "file is no zip archive"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { ZipReader reader(c.first); },
                    testing::ThrowsMessage<KWBExcep>("cannot open '" + c.first + "': " + c.second));
    }
}

TEST(ZipReader, LeavesAnEmptyArchiveWhereItIs) {
    const test::TempFolder folder;
    EXPECT_TRUE(ZipReader(folder.Write("empty.zip", standin::MakeZip({}))).ListEntries().empty());
    EXPECT_EQ(folder.Files().size(), 1u);
}

TEST(ZipExtractor, TellsADamagedEntryFromACompleteOne) {
    std::string zip = standin::MakeZip({{"good", "intact", false}, {"bad", "broken", false}});
    zip[zip.find("broken")] = 'B';

    const test::TempFolder folder;
    KWBZipExtractor extractor({.directory = folder.Path()});
    ASSERT_TRUE(extractor.Open());
    extractor.Write(zip);
    const auto readToTheEnd = [&] {
        char buffer[4];
        for (size_t count = extractor.ReadFirst(buffer); count > 0;) count = extractor.Read(buffer);
        return !extractor.HasFailed();
    };

    EXPECT_EQ(extractor.FirstEntry(), "good");
    EXPECT_TRUE(readToTheEnd());
    EXPECT_EQ(extractor.NextEntry(), "bad");
    EXPECT_FALSE(readToTheEnd());
    EXPECT_EQ(extractor.NextEntry(), std::nullopt);
}

}  // namespace
}  // namespace kwb
