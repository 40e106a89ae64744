#include "url/custom/list_editor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "kwb/text/pcre.hpp"
#include "tests/url/custom/sides.hpp"
#include "tests/url/records.hpp"

namespace VORNSDK {
namespace {

// What an expression of this pattern, compiled anew, takes beyond what a list may spend on each.
uint64_t BeyondItsShare(const std::string& pattern) {
    return CPCRERuleAct({.pattern = pattern, .values = {1}}).GetMemorySize() - (16 << 10);
}

// A list that names one expression again, for other categories, holds it compiled once, and is charged it once; one
// expression under each of many domains is compiled, and charged, for each. Each shape has one line more than one list
// holds (64 MiB, and 16 KiB for each expression) once each is compiled anew.
TEST(ListEditor, ChargesAnExpressionThatAListNamesAgainOnlyOnce) {
    const std::string pattern = test::CopiedPattern();
    const size_t lines = (64 << 20) / BeyondItsShare(pattern) + 1;
    const auto category = [](size_t line) { return std::to_string(1 + line % 50); };
    const struct {
        const char* shape;
        std::function<std::string(size_t)> line;
        bool refused;
    } cases[] = {
        {"one host expression", [&](size_t i) { return "ieh\t" + pattern + "\t" + category(i); }, false},
        {"one expression of one domain", [&](size_t i) { return "ies\td.com/" + pattern + "\t" + category(i); }, false},
        {"one expression of each domain",
         [&](size_t i) { return "ies\td" + std::to_string(i) + ".com/" + pattern + "\t1"; }, true},
        {"one expression of each domain but the first two",
         [&](size_t i) { return "ies\td" + std::to_string(std::max<size_t>(i, 1)) + ".com/" + pattern + "\t1"; },
         false},
    };
    const CEffectiveTldService tlds("com\n");
    const test::TwoSides sides;
    for (const auto& c : cases) {
        CustomUrlMap map(2 * lines);
        ListEditor editor(map, {sides, ListSide::Local}, tlds);
        editor.StartList();
        bool refused = false;
        try {
            for (size_t i = 0; i < lines; ++i) EXPECT_EQ(editor.ProcessUrlLine(c.line(i)), std::nullopt) << c.shape;
        } catch (const ListTooLarge&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.shape;
    }
}

// Ordinary expressions never reach the bound, however many: 45,000 of a kilobyte or two each take more than 64 MiB.
TEST(ListEditor, KeepsAListOfOrdinaryExpressionsWhole) {
    constexpr size_t kLines = 45'000;
    const CEffectiveTldService tlds("com\n");
    const test::TwoSides sides;
    CustomUrlMap map(kLines);
    ListEditor editor(map, {sides, ListSide::SystemWide}, tlds);
    editor.StartList();
    const std::string expression = "(?i)\\b(free|cheap)\\b.*\\b(pills|meds)\\b";
    for (size_t i = 0; i < kLines; ++i) {
        const std::string line = "ies\td" + std::to_string(i) + ".com/" + expression + "\t2001";
        ASSERT_EQ(editor.ProcessUrlLine(line), std::nullopt) << i;
    }
    EXPECT_GT(kLines * CPCRERuleAct({.pattern = expression, .values = {2001}}).GetMemorySize(), uint64_t{64} << 20);
}

// A list that was refused and is read again over what it left, as a delta of the system-wide lists is the next time,
// is refused at the same line each time: what the map held before the list is charged too.
TEST(ListEditor, AListReadAgainOverWhatItLeftIsRefusedAtTheSameLine) {
    const std::string pattern = test::CopiedPattern();
    const size_t lines = 2 * ((64 << 20) / BeyondItsShare(pattern)) + 1;
    const CEffectiveTldService tlds("com\n");
    const test::TwoSides sides;
    CustomUrlMap map(1);
    ListEditor editor(map, {sides, ListSide::Local}, tlds);
    std::vector<size_t> refusedAt;
    for (int reading = 0; reading < 3; ++reading) {
        editor.StartList();
        size_t line = 0;
        try {
            for (; line < lines; ++line) editor.ProcessUrlLine("ieh\t" + pattern + "x" + std::to_string(line) + "\t1");
        } catch (const ListTooLarge&) {
            refusedAt.push_back(line);
        }
    }
    ASSERT_EQ(refusedAt.size(), 3U);
    EXPECT_LT(refusedAt[0], lines / 2 + 1);
    EXPECT_EQ(refusedAt[1], refusedAt[0]);
    EXPECT_EQ(refusedAt[2], refusedAt[0]);
}

}  // namespace
}  // namespace VORNSDK
