/*
 * Checks that a mapping writes through to its file, and that a failed Open names its step.
 */
#include "kwb/io/file_map.hpp"

#include <gmock/gmock.h>

#include "kwb/base/exceptions.hpp"
#include "kwb/io/replacing_file.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

TEST(FileMap, WritesThroughAndSurvivesAReplacement) {
    const test::TempFolder folder;
    KWBFileMap map;
    map.Open(folder.Write("f", "mapped"), MapAccess::ReadWrite);
    map.WritableData()[0] = 'M';
    EXPECT_EQ(folder.Read("f"), "Mapped");
    // The new content takes the name as another file, so the mapping keeps the old bytes; cutting
    // the file in place would leave mapped pages without content.
    WriteWholeFile(folder.Path("f"), "");
    EXPECT_EQ(map.Data(), "Mapped");
}

TEST(FileMap, NamesTheStepThatFailed) {
    const test::TempFolder folder;
    const auto failsWith = [](const char* detail) {
        return testing::Throws<KWBFileMapExcep>(testing::Property(&KWBFileMapExcep::Detail, detail));
    };
    EXPECT_THAT([&] { KWBFileMap().Open(folder.Path("absent")); }, failsWith("Create file failed"));
    // An empty file opens but has no bytes to map.
    EXPECT_THAT([&] { KWBFileMap().Open(folder.Write("empty", "")); }, failsWith("Invalid map base address "));
}

}  // namespace
}  // namespace kwb
