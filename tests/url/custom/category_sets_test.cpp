#include "url/custom/category_sets.hpp"

#include <gtest/gtest.h>

#include "tests/url/custom/sides.hpp"

namespace VORNSDK {
namespace {

// A category number that counts how often it is compared.
struct CountedId {
    CategoryId value;
    inline static size_t comparisons = 0;

    friend bool operator==(CountedId a, CountedId b) { return ++comparisons, a.value == b.value; }
    friend bool operator<(CountedId a, CountedId b) { return ++comparisons, a.value < b.value; }
};

std::vector<CountedId> Ascending(size_t count) {
    std::vector<CountedId> ids(count);
    for (size_t i = 0; i < count; ++i) ids[i].value = static_cast<CategoryId>(i);
    return ids;
}

TEST(CategorySets, SubtractingTakesEachNamedNumberAndKeepsTheRestAscending) {
    const test::TwoSides sides;
    const CategoryScope scope{sides, ListSide::Local};
    const struct {
        Categories held;
        Categories named;
        Categories expected;
    } cases[] = {
        {{3, 1, 2, 3}, {3, 3, 3}, {1, 2}},
        {{1, 2, 3}, {9, 2}, {1, 3}},
        {{5}, {5}, {}},
    };
    for (auto c : cases) {
        SubtractCategories(c.held, c.named, scope);
        EXPECT_EQ(c.held, c.expected);
    }
}

// A delete line that names every held number, and each of them many times over.
TEST(CategorySets, ADeleteLineCostsAboutItsSizeAndNotHeldTimesNamed) {
    constexpr size_t kHeld = 20000;
    constexpr size_t kRepeats = 5;
    std::vector<CountedId> held = Ascending(kHeld);
    std::vector<CountedId> named;
    for (size_t i = 0; i < kRepeats; ++i) {
        const auto more = Ascending(kHeld);
        named.insert(named.end(), more.rbegin(), more.rend());
    }
    CountedId::comparisons = 0;
    EraseNamed(held, named);
    EXPECT_TRUE(held.empty());
    // About (held + named) times log2(named): some two million. Held times named is two thousand million.
    EXPECT_LT(CountedId::comparisons, 5'000'000u);
}

TEST(CategorySets, MergingGivesTheUnionAscending) {
    const struct {
        Categories held;
        Categories added;
        Categories expected;
    } cases[] = {
        {{3, 1, 3}, {2}, {1, 2, 3}},
        {{1, 5}, {5, 3, 3}, {1, 3, 5}},
        {{2, 4}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{}, {4, 2}, {2, 4}},
        {{7}, {}, {7}},
    };
    for (auto c : cases) {
        MergeCategories(c.held, c.added);
        EXPECT_EQ(c.held, c.expected);
    }
}

// Lines that each add one number to the same key, or take one away, the numbers coming down so that each lands in
// front of all that are held.
TEST(CategorySets, EachLineForAKeyCostsAboutWhatItHoldsAndIsNotSortedAgain) {
    constexpr size_t kLines = 4'000;
    std::vector<CountedId> held;
    CountedId::comparisons = 0;
    for (size_t line = kLines; line > 0; --line) MergeInto(held, {CountedId{static_cast<CategoryId>(line)}});
    ASSERT_EQ(held.size(), kLines);
    ASSERT_TRUE(std::is_sorted(held.begin(), held.end()));
    // A few for each held number on each line: eight to twenty-four million. Sorting what is held again for each line
    // takes more than a hundred million.
    EXPECT_LT(CountedId::comparisons, 40'000'000u);

    CountedId::comparisons = 0;
    for (size_t line = kLines; line > 0; --line) SubtractNamed(held, {CountedId{static_cast<CategoryId>(line)}});
    EXPECT_TRUE(held.empty());
    EXPECT_LT(CountedId::comparisons, 40'000'000u);
}

}  // namespace
}  // namespace VORNSDK
