#include <gmock/gmock.h>

#include "tests/url/records.hpp"
#include "url/key/tld_provider.hpp"

namespace VORNSDK {
namespace {

using namespace std::string_view_literals;
using test::ParseUrl;

TEST(EffectiveTld, FollowsNormalWildcardAndExceptionRules) {
    const CEffectiveTldService service(
        "uk\r\nco.uk\n*.xx\n!city.xx\n// zz\n  .com.yy trailing word\0*.deep.yy\nz\nunended"sv);
    const struct {
        const char* host;
        const char* domain;
        int suffixLabels;
        bool listed;
        bool isDefault;
    } cases[] = {
        {"a.example.co.uk", "example.co.uk", 2, true, false},
        {"example.uk", "example.uk", 1, true, false},
        {"co.uk", "co.uk", 2, true, false},
        {"w.a.b.xx", "a.b.xx", 2, true, false},
        {"b.xx", "b.xx", 2, true, false},
        {"a.city.xx", "city.xx", 1, true, false},
        {"xx", "xx", 1, true, false},
        {"a.b.com.yy", "b.com.yy", 2, true, false},
        {"deep.yy", "deep.yy", 1, true, true},
        {"foo.bar.zz", "bar.zz", 1, false, true},
        {"a.z", "a.z", 1, false, true},
        {"unended", "unended", 1, false, true},
    };
    for (const auto& c : cases) {
        const EffectiveTld tld = service.GetEffectiveTld(c.host);
        EXPECT_EQ(std::tie(tld.domain, tld.suffixLabels, tld.isListed, tld.isDefault),
                  std::tuple(std::string_view(c.domain), c.suffixLabels, c.listed, c.isDefault))
            << c.host;
    }
}

// A name that is no rule's may still pass the map of bits, and then looks through the table, which must have room.
TEST(EffectiveTld, AnswersEveryHostFromAListOfOneRule) {
    const CEffectiveTldService service("com\n"sv);
    int answered = 0;
    for (const char* letters = "abcdefghijklmnopqrstuvwxyz"; char first : std::string_view(letters)) {
        for (char second : std::string_view(letters)) {
            for (char third : std::string_view(letters)) {
                const std::string host{first, second, third};
                answered += service.GetEffectiveTld(host).isListed == (host == "com");
            }
        }
    }
    EXPECT_EQ(answered, 26 * 26 * 26);
}

TEST(EffectiveTld, BuiltInListHasTheRegistriesButNotTheHostingServices) {
    const auto service = CWebSecTldServiceProvider().GetService();
    EXPECT_EQ(service->GetEffectiveTld("a.b.co.uk").domain, "b.co.uk");
    EXPECT_EQ(service->GetEffectiveTld("a.b.公司.cn").domain, "b.公司.cn");
    EXPECT_EQ(service->GetEffectiveTld("somebody.github.io").domain, "github.io");
}

TEST(WebSecUrlParser, SplitsTheHostAndDropsWww) {
    const struct {
        const char* url;
        const char* normalized;
        const char* key;
        const char* subDomain;
        int hostTokens;
        int subDomainTokens;
    } cases[] = {
        {"http://WWW.Example.com/a", "example.com/a", "example.com", "", 2, 0},
        {"www.a.b.example.co.uk", "a.b.example.co.uk", "example.co.uk", "a.b", 5, 2},
        {"wwwx.example.com", "wwwx.example.com", "example.com", "wwwx", 3, 1},
        {"www.com", "com", "com", "", 1, -1},
        {"https://11.2.3.4/x", "11.2.3.4:443/x", "11.2.3.4", "", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const CWebSecUrlParser url = ParseUrl(c.url);
        EXPECT_EQ(url.GetNormalizedUrl(), c.normalized);
        EXPECT_EQ(url.GetKey(), c.key);
        EXPECT_EQ(url.GetSubDomain(), c.subDomain);
        EXPECT_EQ(url.GetHostTokenCount(), c.hostTokens);
        EXPECT_EQ(url.GetSubDomainTokenCount(), c.subDomainTokens);
    }
}

TEST(WebSecUrlParser, KnowsTheLocalAddresses) {
    for (const char* host :
         {"10.1.2.3", "127.0.0.1", "172.16.0.0", "172.31.255.255", "192.168.1.1", "[::1]", "[fe80::1]"}) {
        EXPECT_TRUE(ParseUrl(host).IsLocalAddress()) << host;
    }
    for (const char* host : {"11.0.0.1", "172.32.0.1", "169.254.0.1", "[fc00::1]", "10.1.2.3.com", "localhost"}) {
        EXPECT_FALSE(ParseUrl(host).IsLocalAddress()) << host;
    }
}

TEST(WebSecUrlParser, ShortensKeysFromTheLeftOfTheHostAndTheRightOfThePath) {
    EXPECT_THAT(ParseUrl("a.b.example.com/x/y/z?q").Dump(),
                testing::EndsWith("SubDomain tokens:\t\t2\n\n"
                                  "99,99:\t\ta.b.example.com/x/y/z\n99,4:\t\ta.b.example.com/x/y/z\n"
                                  "99,3:\t\ta.b.example.com/x/y/z\n99,2:\t\ta.b.example.com/x/y\n"
                                  "99,1:\t\ta.b.example.com/x\n99,0:\t\ta.b.example.com\n"
                                  "2,0:\t\ta.b.example.com\n1,0:\t\tb.example.com\n0,0:\t\texample.com\n"));
    EXPECT_EQ(FormatKey(ParseUrl("a.example.com:8080/x/y").BuildKeyVariant({0, 1})), "example.com:8080/x");
    EXPECT_EQ(FormatKey(ParseUrl("11.2.3.4/x").BuildKeyVariant({0, 0})), "11.2.3.4");
    EXPECT_EQ(FormatKey(ParseUrl("a.example.com/x").BuildKeyVariant({-7, -7})), "example.com");
}

}  // namespace
}  // namespace VORNSDK
