#include "kwb/net/url_extractor.hpp"

#include <gtest/gtest.h>

#include "kwb/base/ascii.hpp"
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

// The extractor skips through prose in blocks. This walks the same automaton a byte at a time, with nothing skipped.
class ByteAtATime {
public:
    std::string Extract(std::string_view text) {
        for (const char c : text) Step(c);
        if (state_ >= kLink && state_ <= kLinkSchemeSlash) log_ += "[" + link_ + "]";
        return log_;
    }

private:
    enum State {
        kWord,
        kWordStart,
        kW = 2,
        kScheme = 5,
        kLink = 12,
        kLinkSchemeSlash = 19,
        kMailto = 20,
        kMailbox = 26,
        kDomain = 27
    };

    static bool IsIn(std::string_view set, char c) { return set.find(c) != set.npos; }
    static bool IsWordBreak(char c) { return IsIn(" \t\r\n\":>", c); }
    static bool IsLinkEnd(char c) { return IsIn(" \t\r\n\"<#?", c); }
    static bool IsSlash(char c) { return c == '/' || c == '\\'; }

    void Restart(int state) {
        state_ = state;
        link_.clear();
        domain_.clear();
    }

    void ReportLink() {
        log_ += "[" + link_ + "]";
        if (const size_t at = link_.rfind('@'); at != link_.npos) log_ += "(" + link_.substr(at + 1, 50) + ")";
        Restart(kWordStart);
    }

    void Step(char c) {
        const char lower = ToLower(c);
        if (state_ == kWord || state_ == kWordStart) {
            const bool atStart = state_ == kWordStart;
            state_ = IsWordBreak(c)            ? kWordStart
                     : lower == 'h'            ? kScheme
                     : atStart && lower == 'w' ? kW
                     : atStart && lower == 'm' ? kMailto
                                               : kWord;
            if (state_ == kW) link_ = c;
        } else if (state_ < kScheme) {
            const bool isLast = state_ == kW + 2;
            if (isLast ? c == '.' : lower == 'w') {
                link_ += c;
                state_ = isLast ? kLink : state_ + 1;
            } else {
                Restart(kWord);
            }
        } else if (state_ < kLink) {
            constexpr std::string_view kSpelling = "ttp";
            const int at = state_ - kScheme;
            const bool next = at < 3    ? lower == kSpelling[at]
                              : at == 3 ? lower == 's' || c == ':'
                              : at == 4 ? c == ':'
                                        : IsSlash(c);
            state_ = !next ? kWord : at == 3 && c == ':' ? state_ + 2 : state_ + 1;
        } else if (state_ <= kLinkSchemeSlash) {
            StepInLink(c, lower);
        } else if (state_ < kMailbox) {
            state_ = lower == "ailto:"[state_ - kMailto] ? state_ + 1 : kWord;
        } else if (state_ == kMailbox) {
            if (c == '@') state_ = kDomain;
        } else if (IsLinkEnd(c) || domain_.size() == 50) {
            log_ += "(" + domain_ + ")";
            Restart(kWord);
        } else {
            domain_ += c;
        }
    }

    // Inside a link, "http://" or "https://" ends the link before it and starts a new one.
    void StepInLink(char c, char lower) {
        if (IsLinkEnd(c)) return ReportLink();
        link_ += c;
        const int at = state_ - kLink;
        constexpr std::string_view kSpelling = "http";
        const bool next = at < 4    ? lower == kSpelling[at]
                          : at == 4 ? lower == 's' || c == ':'
                          : at == 5 ? c == ':'
                                    : IsSlash(c);
        if (!next) {
            state_ = kLink;
        } else if (at == 4 && c == ':') {
            state_ += 2;
        } else if (at == 7) {
            log_ += "[" + link_.substr(0, link_.find_last_of("hH")) + "]";
            link_.clear();
            state_ = kLink;
        } else {
            state_ += 1;
        }
    }

    int state_ = kWordStart;
    std::string link_, domain_;
    std::string log_;
};

TEST(UrlExtractor, AgreesWithAWalkOfEveryByte) {
    std::mt19937 random(2);
    for (int round = 0; round < 400; ++round) {
        const std::string text =
            test::RandomText(random,
                             {"http", "HTTPS", "://", ":\\/", "w", "WWW.", ".", "mailto:", "M", "@", " ", "\t", ">",
                              "<", "?", "x", "plain prose of some length ", "0123456789abcdef"},
                             random() % 60);
        ASSERT_EQ(Extract({text}), ByteAtATime().Extract(text)) << text;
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
