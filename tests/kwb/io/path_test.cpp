/*
 * Checks splitting a path, cutting long names and making temporary names.
 */
#include "kwb/io/path.hpp"

#include <gmock/gmock.h>

namespace kwb {
namespace {

// Each part keeps its separator, so the four joined give the path again. Only the last dot of the
// file name starts the extension; the one in "/etc.d/" does not count.
TEST(Path, SplitsAtEitherSeparator) {
    const struct {
        const char* path;
        std::array<std::string_view, 4> parts;
    } cases[] = {
        {"C:\\a/b\\c.tar.gz", {"C:", "\\a/b\\", "c.tar", ".gz"}},
        {"/etc.d/file", {"", "/etc.d/", "file", ""}},
        {".zip", {"", "", "", ".zip"}},
        {"name.", {"", "", "name", "."}},
        {"", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ((std::array{parts.drive, parts.directory, parts.name, parts.extension}), c.parts) << c.path;
    }
}

TEST(Path, AnOverlongNameKeepsItsExtension) {
    // The limit applies to the name alone: 300 characters become 255, and ".zip" is added to that.
    EXPECT_EQ(GetFileNameFromPath("dir/" + std::string(300, 'n') + ".zip"), std::string(255, 'n') + ".zip");
}

TEST(Path, TempNamesHaveOneSlashAndOneDot) {
    using testing::MatchesRegex;
    EXPECT_THAT(MakeUniqueTempName({"/t", "ab", "tmp"}), MatchesRegex("/t/ab[0-9A-F]{9,16}\\.tmp"));
    EXPECT_THAT(MakeUniqueTempName({"/t/", "ab", ".dat"}), MatchesRegex("/t/ab[0-9A-F]+\\.dat"));
    EXPECT_THAT(MakeUniqueTempName({"", "ab", ""}), MatchesRegex("ab[0-9A-F]+"));
    // Equal arguments must still give different names.
    EXPECT_NE(MakeUniqueTempName({}), MakeUniqueTempName({}));
}

}  // namespace
}  // namespace kwb
