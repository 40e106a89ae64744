#include "kwb/net/url_parser.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

struct Case {
    std::string text;
    std::string outcome;
};

// The outcome is the normalised URL, or the error.
void Check(std::initializer_list<Case> cases, bool validateHost = false) {
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(CNewUrlParser(c.text, validateHost).GetNormalizedUrl(), c.outcome) << c.text;
        } catch (const CUrlException& error) {
            EXPECT_EQ(error.function + ": " + error.message, c.outcome) << c.text;
        }
    }
}

TEST(UrlParser, GivesEveryPartAndHidesThePassword) {
    const CNewUrlParser url(" HTTPS://User:s%65cret@HOST:8443/a/index.php/extra?B=2&a=1;a=1#Frag\t");
    EXPECT_EQ(url.GetPassword(), "secret");
    EXPECT_EQ(url.Dump(),
              "IsIP:\t\t0\n"
              "RawURL:\tHTTPS://User:******@HOST:8443/a/index.php/extra?B=2&a=1;a=1#Frag\n"
              "NormalizeURL\thost:8443/a/index.php?b=2&a=1#Frag\n"
              "Protocol:     \thttps\n"
              "User Name:    \tUser\n"
              "User Password: ******\n"
              "Host:         \thost\n"
              "Raw Host:\tHOST\n"
              "Host Tokens\t4\n"
              "Port:         \t8443\n"
              "PATH:          /a/index.php\n"
              "Raw PATH\t/a/index.php/extra\n"
              "PATH Tokens\t2\n"
              "Raw Q Params: \tB=2&a=1;a=1\n"
              "Raw Fragment:  Frag\n"
              "Normalized Q Params: b=2&a=1\n");
}

TEST(UrlParser, FindsTheHostAndThePort) {
    Check({
        {"  srv  ", "srv"},
        {std::string("srv\0/a", 6), "srv"},
        {"//srv/p", "srv/p"},
        {"//srv/p?to=http://x", "/srv/p?to=http://x"},
        {R"(http:\\/srv\a)", "srv/a"},
        {"ftp://srv", "srv:21"},
        {"odd://srv", "srv"},
        {"https://", ":443"},
        {"https://srv:80", "srv"},
        {"https://srv:70000", "srv:443"},
        {"srv:0/", "srv"},
        {"srv:4294975376", "srv"},
        {"srv: +81x", "srv:81"},
        {"mailto:u@d", "d"},
        {"http://@h/", "@h"},
        {"http://a@b@c/", "b@c"},
        {"http://srv%2Fa@b/", "srv/a@b"},
        {"Ex Ample.TEST.", "example.test"},
    });
}

TEST(UrlParser, WritesAddressesInTheirCanonicalForm) {
    Check({
        {"http://010.1.1.1./", "10.1.1.1"},
        {"http://0x7f.1/", "127.0.0.1"},
        {"http://u@[FE80::1]:81/a", "fe80:0000:0000:0000:0000:0000:0000:0001:81/a"},
        {"[::ffff:1.2.3.4]", "1.2.3.4"},
    });
    EXPECT_TRUE(CNewUrlParser("2130706433").IsIP());
    EXPECT_TRUE(CNewUrlParser("[::1]").IsIPv6());
    EXPECT_FALSE(CNewUrlParser("1.2.3.example").IsIP());
}

TEST(UrlParser, NormalisesThePath) {
    Check({
        {"srv/a/b/../c/./d//e/?x=1", "srv/a/c/d/e?x=1"},
        {"srv:81/a/../../b/..", "srv:81"},
        {"srv/A/b/.", "srv/A/b"},
        {R"(srv\a\.b\...\c)", R"(srv/a\.b\.../c)"},
        {"srv/a b\tc\x7F\xE9", "srv/a+b%9c%7F%E9"},
        {"srv/a.html/b.php/c", "srv/a.html"},
        {"srv.php/a.PHP/b.phpx", "srv.php/a.PHP/b.php"},
    });
    EXPECT_EQ(CNewUrlParser("srv/").GetRawPath(), "");
}

TEST(UrlParser, UnescapesPrintableCharactersUpToThreeTimes) {
    Check({
        {"srv/%20%e9%7e", "srv/%20%E9~"},
        {"srv/%252541", "srv/A"},
        {"srv/%25252541", "srv/%41"},
        {"srv/%%41%zz%a", "srv/%%41%ZZ%A"},
    });
}

TEST(UrlParser, SortsTheQueryBeforeLoweringIt) {
    Check({
        {"srv/a?b=1&&c=2", "srv/a?&b=1&c=2"},
        {"srv?a=1;A=1;\xE9 &a", "srv?%e9 &a=1&a&a=1"},
        {"srv/?a&", "srv?a"},
        {"srv/?&#f", "srv#f"},
        {"srv/p#F?b&a", "srv/p#F?b&a"},
    });
}

TEST(UrlParser, KeepsAFinalSeparatorInThePathOnlyWhenNothingWasShortened) {
    const std::string longPath = "srv/" + std::string(2995, 'a');
    Check({
        {"srv/x?", "srv/x?"},
        {"srv/x#", "srv/x#"},
        {"srv?", "srv"},
        {"srv/x%3F", "srv/x"},
        {"srv/%41?", "srv/A"},
        {longPath + "?", longPath + "?"},
        {longPath + "?cut", longPath},
    });
}

TEST(UrlParser, SaysWhyATextIsNoUrl) {
    Check({
        {" a ", "CNewUrlParser::parseUrlStr(): URL too shorta"},
        {"http://", "CNewUrlParser::parseUrlStr(): Invalid URL http://"},
        {"//", "CNewUrlParser::parseUrlStr(): Unhandle std::exception in URL: //"},
        {".srv", "CNewUrlParser::NormalizeHost(): Invalid URL (starts with '.')"},
        {"a..b", "CNewUrlParser::NormalizeHost(): Invalid URL (containing '..')"},
        {"[srv]", "CNewUrlParser::NormalizeIPV6(): invalid ipv6"},
        {"a\xE9", "a\xE9"},
    });
    Check({{"a\xE9", "CNewUrlParser::ValidateHost: Invalid character"}, {"ex ample", "example"}}, true);
}

TEST(UrlParser, KeepsItsPartsWhenCopiedOrWhenTheHostIsShortened) {
    struct WithoutWww : CNewUrlParser {
        explicit WithoutWww(const CNewUrlParser& url) : CNewUrlParser(url) { RemoveHostPrefix(4); }
    };
    const WithoutWww url(CNewUrlParser("www.srv:81/p?q#f"));
    EXPECT_EQ(url.GetNormalizedUrl(), "srv:81/p?q#f");
    EXPECT_EQ(url.GetHost(), "srv");
    EXPECT_EQ(url.GetRawHost(), "www.srv");
    EXPECT_EQ(url.GetPath(), "/p");
    EXPECT_EQ(url.GetQuery(), "q");
}

}  // namespace
}  // namespace kwb
