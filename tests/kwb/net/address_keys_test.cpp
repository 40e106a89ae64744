#include "kwb/net/address_keys.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

std::string Keys(std::string_view text, bool domainOnly = false) {
    const auto keys = BuildEmailAddressKeys(text, "from:", domainOnly);
    return keys ? keys->address + " | " + keys->domain : "none";
}

TEST(AddressKeys, ComeFromTheParserOrElseFromTheAngleBrackets) {
    const struct {
        const char* text;
        const char* keys;
    } cases[] = {
        {"Jo Doe <Jo@Example.test>, b@c", "from:Jo@Example.test | Example.test"},
        {"\"unclosed <x@y> <jo@a@host> tail", "from:jo@a@host | host"},
        {"\"unclosed <jo@ho st>", "from:jo@ho | ho"},
        {"\"unclosed <j o@host>", "from:o@host | host"},
        {"\"unclosed <jo@host> <", "none"},
        {"\"unclosed <nobody>", "none"},
        {"\"unclosed jo@host", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.text), c.keys) << c.text;
}

TEST(AddressKeys, DomainOnlyDropsTheAddressThatTheParserFound) {
    EXPECT_EQ(Keys("jo@host", true), " | host");
    EXPECT_EQ(Keys("\"unclosed <jo@host>", true), "from:jo@host | host");
}

}  // namespace
}  // namespace kwb
