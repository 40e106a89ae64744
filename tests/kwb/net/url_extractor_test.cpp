#include "kwb/net/url_extractor.hpp"

#include <gtest/gtest.h>

#include "tests/support/chunking.hpp"

namespace kwb {
namespace {

// Writes links as [link] and domains as (domain).
struct Recorder : IUrlExtractorClient {
    void OnUrl(std::string_view url) override { log += "[" + std::string(url) + "]"; }
    void OnEmailDomain(std::string_view domain) override { log += "(" + std::string(domain) + ")"; }

    std::string log;
};

std::string Extract(const test::Chunks& chunks) {
    Recorder recorder;
    CUrlExtractor extractor(recorder);
    for (const auto chunk : chunks) extractor.Scan(chunk);
    extractor.Flush();
    return recorder.log;
}

TEST(UrlExtractor, FindsLinksAndMailDomains) {
    const std::string fifty(50, 'd');
    const std::pair<std::string, std::string> cases[] = {
        {"see http://a.b/c?d=1 now, xHTTPS:\\\\e#f <http://g>&i<", "[a.b/c][e][g>&i]"},
        {"go WwW.a.b.", "[WwW.a.b.]"},
        {"xwww.a x:www.b\"www.c wwww.d ww.e http:/f http:// ", "[www.b][www.c][]"},
        {"with www.a hhttp://b hhhttp://c mhttp://d", "[c]"},
        {"http://u@a/x/http://b/HTTPS://c/hhttp://d ", "[u@a/x/][b/][c/hhttp://d]"},
        {"http://a@b@h/x http://@" + fifty + "x http://u@last",
         "[a@b@h/x](h/x)[@" + fifty + "x](" + fifty + ")[u@last]"},
        {"mailto:x@d www.a mailto:y@unfinished", "(d)"},
        {"xmailto:x@a MailTo: http://swallowed/ me@" + fifty + "hhttp://b", "(" + fifty + ")[b]"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Extract({text}), expected) << text;
}

TEST(UrlExtractor, FindsTheSameHoweverTheTextIsCut) {
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        const std::string text = test::RandomText(random,
                                                  {"http", "H", "s", "://", "http://", ":", "\\", "w", "Www.", ".",
                                                   "mailto:", "m", "@", " ", " ", "?", "some-plain-text-here"},
                                                  30);
        const std::string whole = Extract({text});
        for (const auto& chunks : test::Chunkings(text))
            ASSERT_EQ(Extract(chunks), whole) << testing::PrintToString(chunks);
    }
}

TEST(UrlExtractor, FlushLeavesTheLinkOpenUntilReset) {
    Recorder recorder;
    CUrlExtractor extractor(recorder);
    for (const char* text : {"http://a", "b"}) {
        extractor.Scan(text);
        extractor.Flush();
    }
    extractor.Reset();
    extractor.Scan("www.c ");
    EXPECT_EQ(recorder.log, "[a][ab][www.c]");
}

}  // namespace
}  // namespace kwb
