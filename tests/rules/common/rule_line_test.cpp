/*
 * Checks how a line of a local rule file gets its type and tokens, how scores and regular
 * expressions are recognised, and how a whole file is read. The reader hands each line to a
 * callback and gives up at the sixth line of unknown type.
 */
#include "rules/common/rule_line.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "rules/common/local_file.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

TEST(RuleLine, IsClassifiedAndSplit) {
    // The last token of a header or raw line keeps its blanks and # signs, while a # in an earlier
    // token is dropped: R#1 becomes R1. The type is taken from the line as written, so me#ta is
    // Unknown although its token reads meta.
    const struct {
        const char* line;
        LineType type;
        std::vector<std::string> tokens;
    } cases[] = {
        {"header R1 Subject  some #1  here ", LineType::Header, {"header", "R1", "Subject", "some #1  here "}},
        {" \tRAW\tR#1 # a b", LineType::Raw, {"RAW", "R1", "# a b"}},
        {"header_body R ", LineType::HeaderBody, {"header_body", "R", ""}},
        {"score R", LineType::Score, {"score", "R"}},
        {"white_from_rcvd a b c d ", LineType::WhiteFromRcvd, {"white_from_rcvd", "a", "b", "c", "d"}},
        {"  #meta", LineType::Comment, {"meta"}},
        {"meta", LineType::Unknown, {"meta"}},
        {"me#ta R", LineType::Unknown, {"meta", "R"}},
        {"  ", LineType::Unknown, {}},
    };
    for (const auto& c : cases) {
        const RuleLine line(c.line);
        EXPECT_EQ(line.type, c.type) << c.line;
        EXPECT_EQ(line.tokens, c.tokens) << c.line;
    }
}

TEST(RuleLine, KeepsTheRestOfALongListAsItsThousandthToken) {
    std::string text = "black_from";
    std::vector<std::string> expected = {"black_from"};
    // The keyword and 998 entries make 999 tokens, so whatever follows becomes the thousandth,
    // unsplit.
    for (int i = 1; i <= 998; ++i) {
        expected.push_back("a" + std::to_string(i));
        text += " " + expected.back();
    }
    text += "  a999 #a1000 a1001 ";
    expected.push_back("a999 #a1000 a1001 ");
    EXPECT_EQ(RuleLine(text).tokens, expected);
}

TEST(RuleLine, TellsScoresAndRegularExpressions) {
    for (const char* text : {"2.5", "-1 points", "1-2."}) EXPECT_TRUE(IsScoreText(text)) << text;
    for (const char* text : {"", "+1", "1e3", "abc"}) EXPECT_FALSE(IsScoreText(text)) << text;
    // An unescaped dot, star or bar makes a regular expression. Anchors and escaped characters do
    // not.
    for (const char* text : {"a.b", "*", "a\\.b|c"}) EXPECT_TRUE(IsRegexText(text)) << text;
    for (const char* text : {"", "^a b$", "a\\.b", "\\d"}) EXPECT_FALSE(IsRegexText(text)) << text;
}

TEST(LocalRuleFile, IsReadUpToTheSixthUnknownLine) {
    const test::TempFolder folder;
    // Opening a fifo for reading normally blocks until a writer appears, so a reader that did not
    // refuse it would hang here.
    ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
    // Empty lines and comments do not count as unknown, so the first file has five and is read to
    // its end. In the second the callback still gets the sixth line, but not the rule behind it.
    const struct {
        std::string path;
        LocalFileResult result;
        const char* lines;
    } cases[] = {
        {folder.Write("five", "1\r\n\r\n2\n# c\n3\n4\n5\nraw A a"), LocalFileResult::Read, "1|2|# c|3|4|5|raw A a|"},
        {folder.Write("six", "1\n2\n3\n4\n5\n6\nraw A a\n"), LocalFileResult::WrongFormat, "1|2|3|4|5|6|"},
        {folder.Path("missing"), LocalFileResult::Failed, ""},
        {folder.Path("fifo"), LocalFileResult::Failed, ""},
        {folder.Path(), LocalFileResult::Failed, ""},
    };
    for (const auto& c : cases) {
        std::string lines;
        const auto collect = [&](const RuleLine& line) { lines += line.text + '|'; };
        EXPECT_EQ(ReadLocalRuleFile(c.path, {"Test", "Test"}, collect), c.result) << c.path;
        EXPECT_EQ(lines, c.lines) << c.path;
    }
}

}  // namespace
}  // namespace VORNSDK
