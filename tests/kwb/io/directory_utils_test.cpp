/*
 * Checks that making folders answers with an errno value and that listing covers one level in a
 * stable order.
 */
#include "kwb/io/directory_utils.hpp"

#include <gmock/gmock.h>

#include "kwb/io/file_system.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb::KWBDirectoryUtils {
namespace {

using testing::ElementsAre;

TEST(Directories, MakesEveryMissingLevelButNotThroughAFile) {
    const test::TempFolder folder;
    EXPECT_EQ(MakeDirRecursive(folder.Path("a//b/")), 0);
    // A folder that exists already counts as success.
    EXPECT_EQ(MakeDirRecursive(folder.Path("a/b/c")), 0);
    EXPECT_TRUE(IsDirectory(folder.Path("a/b/c")));
    // MakeDir makes one level only, so the missing parent "x" is an error.
    EXPECT_EQ(MakeDir(folder.Path("x/y")), ENOENT);
    EXPECT_EQ(MakeDirRecursive(folder.Write("file", "")), EEXIST);
}

TEST(Directories, ListsInAFixedOrder) {
    const test::TempFolder folder;
    for (const char* name : {"_last", "b", "C", "a/inner", "B"}) folder.Write(name, "");
    // Case only breaks ties, and the folder "a" is listed without its content.
    EXPECT_THAT(ListFiles(folder.Path()), ElementsAre("a", "B", "b", "C", "_last"));
    EXPECT_THAT(ListFiles(folder.Path(), {.fullPaths = true, .excludedNames = {"b", "_last"}}),
                ElementsAre(folder.Path("a"), folder.Path("B"), folder.Path("C")));
    EXPECT_THAT(ListFiles(folder.Path("absent")), ElementsAre());
}

}  // namespace
}  // namespace kwb::KWBDirectoryUtils
