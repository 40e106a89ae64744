#include <gtest/gtest.h>

#include "kwb/net/email_address.hpp"

namespace kwb {
namespace {

// Each comment left open waits as one state, above the one of the list itself.
std::string CommentsNested(size_t depth) { return std::string(depth, '(') + std::string(depth, ')') + "@h"; }

TEST(AddressListBounds, HoldsAHundredThousandStatesAndTakesAMillionSteps) {
    const struct {
        std::string list;
        bool parses;
    } cases[] = {
        {CommentsNested(99'999), true},
        {CommentsNested(100'000), false},
        {std::string(999'000, 'a') + "@h", true},
        {std::string(1'000'000, 'a') + "@h", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseAddressList(c.list).ok, c.parses) << c.list.size() << " bytes";
}

}  // namespace
}  // namespace kwb
