/*
 * Checks lookups in a block of header lines and edits of its text. A lookup walks the lines from
 * the top, joins folded ones and stops at the first blank line, so body text is not mistaken for
 * headers. Edits work on whole headers with their folded lines and put new ones before that blank
 * line, where a later lookup reaches them.
 */
#include "kwb/text/header_block.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

using Texts = std::vector<std::string>;

TEST(HeaderBlock, FindsAndUnfoldsValues) {
    // Blanks are skipped after the colon but kept at the end of a value, and each fold becomes one
    // blank. A value ending in a semicolon also takes in the next line when that line is not
    // indented: "multipart/mixed; " and "boundary=x" join with two blanks, one from the text and
    // one from the fold. A blank line still ends it.
    const struct {
        const char* text;
        std::optional<std::string> value;
    } cases[] = {
        {"A: 1\r\nNAME \t: \tv  \r\n\r\n", "v  "},
        {"Names: 1\nname:2\nName: 3\n", "2"},
        {"Name: no line end", "no line end"},
        {"Name: a\r\n\t b\r\n c\r\nB: 2\r\n", "a b c"},
        {"Name:\r\n folded\r\n", " folded"},
        {"Name: a\rb\r\r\n", "ab"},
        {"Name: multipart/mixed; \r\nboundary=x\r\nB: 2\r\n", "multipart/mixed;  boundary=x"},
        {"Name: a;\r\n \r\nb\r\nc\r\n", "a;  b"},
        {"Name: a;\r\n\r\nbody", "a;"},
        {"Name: a;\n", "a;"},
        {"A: 1\r\n Name: folded\r\n", std::nullopt},
        {"A: 1\r\n\r\nName: body\r\n", std::nullopt},
        {"A: 1\n\nName: body\n", std::nullopt},
        {"\r\nName: body\r\n", std::nullopt},
        {"\nName: body\n", std::nullopt},
        {"Name\n: 1\n", std::nullopt},
        {"Nam", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CHeaderBlock(c.text).GetValue("Name"), c.value) << c.text;
}

TEST(HeaderBlock, ReadFromItsFirstLineStepsOverOneLeadingEmptyLine) {
    // Just one empty line is stepped over; a second one ends the headers. An indented line right
    // after it belongs to no header and is passed by.
    const struct {
        const char* text;
        std::optional<std::string> value;
    } cases[] = {
        {"\r\nName: 1\r\n", "1"},
        {"\nName: 1\n", "1"},
        {"\r\n folded\r\nName: 1\r\n", "1"},
        {"\r\n\r\nName: 1\r\n", std::nullopt},
        {"A: 1\r\n\r\nName: 1\r\n", std::nullopt},
        {"\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindHeaderValue(c.text, "Name", BlockStart::AtFirstLine), c.value) << c.text;
        // By default the leading empty line already ends the headers, so the same texts give
        // nothing.
        EXPECT_EQ(FindHeaderValue(c.text, "Name"), std::nullopt) << c.text;
    }
}

TEST(HeaderBlock, WalksItsHeaders) {
    // A line without a colon is still visited, as a name with an empty value, and blanks before a
    // colon are not part of the name.
    const CHeaderBlock block("To : a\r\n b\r\nno colon\r\nto: c\r\n\r\nTo: body\r\n");
    Texts seen;
    for (const auto& header : block) seen.push_back(std::string(header.GetName()) + "|" + header.GetValue());
    EXPECT_EQ(seen, (Texts{"To|a b", "no colon|", "to|c"}));
    EXPECT_EQ(block.GetValues("TO"), (Texts{"a b", "c"}));
}

TEST(HeaderBlock, CutsAtTheBlankLineOrAddsOne) {
    // The blank line itself is kept, and a line holding only a carriage return counts as blank. An
    // incomplete CRLF ending is completed and not doubled: "A: 1\r" gains just "\n\r\n". Empty
    // text becomes a single CRLF.
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"A: 1\nB: 2\n\nbody\n\n", "A: 1\nB: 2\n\n"},
        {"A: 1\r\n\r\r\nbody", "A: 1\r\n\r\r\n"},
        {"\r\nbody", "\r\n"},
        {"", "\r\n"},
        {"A: 1\r\nB: 2", "A: 1\r\nB: 2\r\n\r\n"},
        {"A: 1\r", "A: 1\r\n\r\n"},
        {"A: 1\r\n", "A: 1\r\n\r\n"},
        {"A: 1\r\n\r", "A: 1\r\n\r\n"},
        {"A: 1\nB: 2", "A: 1\nB: 2\n\n"},
        {"A: 1\n", "A: 1\n\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHeaderBlock(c.text, CHeaderBlock::Cut::AtBlankLine, CHeaderBlock::LineEnd::Detect).Text(), c.kept);
    }
}

TEST(HeaderBlock, AppendsWhereLookupsWillFindIt) {
    // The new header takes the line end that the text already uses, and a last line that was cut
    // off is ended first. A lone carriage return at the end is treated as the start of the blank
    // line, so the header goes before it.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "B: 2\r\n"},
        {"\r\n", "B: 2\r\n\r\n"},
        {"A: 1\r\n x\r\n\r\n", "A: 1\r\n x\r\nB: 2\r\n\r\n"},
        {"A: 1\n", "A: 1\nB: 2\n"},
        {"A: 1\n\n\n", "A: 1\nB: 2\n\n\n"},
        {"A: 1\n\r", "A: 1\nB: 2\n\r"},
        {"A: cut", "A: cut\r\nB: 2\r\n"},
    };
    for (const auto& c : cases) {
        CHeaderBlock block(c.before, CHeaderBlock::Cut::No, CHeaderBlock::LineEnd::Detect);
        block.Append("B", "2");
        EXPECT_EQ(block.Text(), c.after);
    }
}

TEST(HeaderBlock, ReplacesAndRemovesWholeHeaders) {
    CHeaderBlock block("a: 1\r\n more\r\nB: 2\r\nA: 3\r\nB: 4\r\n\tmore\r\nB: 5\r\n\r\n");
    // Only the first match is replaced, along with its folded line, and it takes the spelling
    // given here. "A: 3" stays.
    block.SetHeader("A", "new");
    block.SetHeader("C", "6");
    block.RemoveHeader("b");
    EXPECT_EQ(block.Text(), "A: new\r\nA: 3\r\nB: 4\r\n\tmore\r\nB: 5\r\nC: 6\r\n\r\n");
    block.RemoveHeader("b", CHeaderBlock::Occurrence::All);
    EXPECT_EQ(block.Text(), "A: new\r\nA: 3\r\nC: 6\r\n\r\n");
}

}  // namespace
}  // namespace kwb
