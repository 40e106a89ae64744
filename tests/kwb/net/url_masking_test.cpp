#include "kwb/net/url_masking.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(UrlMasking, HidesEveryPasswordAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://bob:secret@host:81/a", "http://bob:******@host:81/a"},
        {"bob:a:b@c@host", "bob:*****@host"},
        {"http://a:1@one/,ftp://b:22@two/", "http://a:*@one/,ftp://b:**@two/"},
        {"http://host:81/to/bob@example.com", "http://host:81/to/bob@example.com"},
        {"http://bob@host:", "http://bob@host:"},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(MaskUrlPasswords(text), masked);
}

}  // namespace
}  // namespace kwb
