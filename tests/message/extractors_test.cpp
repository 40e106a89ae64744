/*
 * Runs the extractors on small texts made to sit at the edge of a rule: where an address starts,
 * how a disguised link is read, where a limit cuts. The scanner and the digester take their input
 * in pieces and give their result after the last one, so some tests vary the size of the pieces to
 * show that it doesn't matter.
 */
#include <gtest/gtest.h>

#include "kwb/base/digest.hpp"
#include "message/parse/attachment_digester.hpp"
#include "message/parse/ip_finder.hpp"
#include "message/parse/message_id_collector.hpp"
#include "message/parse/url_scanner.hpp"

namespace VORNSDK {
namespace {

TEST(FindIP, TakesTheFirstPublicAddress) {
    // At most three digits can start an address, so `x1234.5.6.7` is read from the 2. An IPv6
    // address comes out in lower case with its eight groups written in full.
    const std::pair<const char*, const char*> cases[] = {
        {"from abc [192.168.1.1]", ""},
        {"[203.0.110.5] (127.0.0.1) 172.20.1.1", "172.20.1.1"},
        {"999.1.1.1 then 1234.5.6.7890 and 5.6.7.8", "5.6.7.8"},
        {"x1234.5.6.7", "234.5.6.7"},
        {"([ 2001:DB8::1 ]) [10.0.0.1]", "2001:0db8:0000:0000:0000:0000:0000:0001"},
        {"[2001:db8::1] by 198.51.100.1", "198.51.100.1"},
        {"2001:db8::1 (fed) () [::1 1.2.3 [", ""},
    };
    for (const auto& [text, address] : cases) EXPECT_EQ(FindIP(text).value_or(""), address) << text;
}

// The set is walked in sorted order, so the result doesn't depend on which text was found first.
std::string Joined(const TextSet& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += text + ' ';
    return joined;
}

TEST(UrlScanner, SeesThroughTheDisguisesOfHtmlOnly) {
    // A reference counts by its low byte: 368 - 256 = 112, which is `p`. One without its semicolon
    // isn't decoded, and neither is `&amp;#104;` read as a letter.
    const struct {
        std::string_view text;
        const char* plain;
        const char* html;
    } cases[] = {
        {"ht\r\ntp://a.test", "", "a.test "},
        {"&#104;&#x74;&#X74;&#368;://a.test", "", "a.test "},
        {"&#1\n04;ttp://a.test", "", "a.test "},
        {"&&#104;ttp://a.test &#104 ttp://b.test &amp;#104;ttp://c.test", "", "a.test "},
    };
    const TextSet noFolders;
    for (const auto& c : cases) {
        for (const TextKind kind : {TextKind::Plain, TextKind::Html}) {
            // Feeding one character at a time splits schemes and references between calls, so the
            // scanner has to carry its state over.
            for (const size_t step : {c.text.size(), size_t{1}}) {
                CMyURLScanner scanner(20, noFolders);
                for (size_t at = 0; at < c.text.size(); at += step) scanner.ScanText(c.text.substr(at, step), kind);
                // A link that runs to the end of the text has no character after it to close it;
                // this call does.
                scanner.Flush();
                EXPECT_EQ(Joined(scanner.UrlKeys()), kind == TextKind::Html ? c.html : c.plain) << c.text;
            }
        }
    }
}

TEST(UrlScanner, CountsHostsAgainstItsLimit) {
    const TextSet noFolders;
    CMyURLScanner scanner(2, noFolders);
    scanner.ScanText("http://b.test/1 http://b.test/2 http://B.test/2 http://a.test/ http://b.test/3 http://c.test/ ",
                     TextKind::Plain);
    scanner.ScanText("mailto:late@d.test ", TextKind::Plain);
    EXPECT_EQ(Joined(scanner.UrlKeys()), "a.test b.test ");
    EXPECT_EQ(scanner.Urls().size(), 3u);
    EXPECT_TRUE(scanner.EmailDomains().empty());
}

// A link is cut at 1,024 characters before it is parsed, and the text gives 20 e-mail domains at most.
TEST(UrlScanner, CutsLongLinksAndKeepsTheFirstTwentyMailDomains) {
    const TextSet noFolders;
    // A limit of 1000 hosts is out of reach here, so only the limits on length and mail domains
    // can act.
    CMyURLScanner scanner(1000, noFolders);
    // The part before the `p`s has 14 characters, so 1010 of the 2000 are kept.
    const std::string link = "http://a.test/" + std::string(2000, 'p');
    std::string text = link + " ";
    for (int i = 0; i < 30; ++i) text += "mailto:me@d" + std::to_string(i) + ".test\n\n";
    scanner.ScanText(text, TextKind::Plain);
    scanner.Flush();
    ASSERT_EQ(scanner.Urls().size(), 1u);
    EXPECT_EQ(scanner.Urls().begin()->GetRawUrl().size(), 1024u);
    EXPECT_EQ(scanner.EmailDomains().size(), 20u) << Joined(scanner.EmailDomains());
    EXPECT_TRUE(scanner.EmailDomains().contains("d19.test"));
    EXPECT_FALSE(scanner.EmailDomains().contains("d20.test"));
}

// A Message-ID's domain is kept up to 1,024 bytes: a longer one matches none of the own domains.
TEST(MessageIdCollector, TakesDomainsOfUpTo1024Bytes) {
    for (const size_t length : {1024, 1025}) {
        const std::string domain(length, 'd');
        // The domain is its own match at both lengths, so the length alone decides.
        const TextSet own = {domain};
        CMessageIdCollector collector(own);
        collector.Scan("Message-ID: <id@" + domain + ">\r\n");
        EXPECT_EQ(collector.Found().has_value(), length <= 1024) << length;
    }
}

TEST(AttachmentDigester, SamplesOnlyTheHeadOfALargeFile) {
    const auto digest = [](char last) {
        AttachmentDigester digester;
        // 500 x 1000 bytes fill the sampled head, so the two files differ only behind it.
        for (int i = 0; i < 500; ++i) digester.Update(std::string(1000, static_cast<char>(i)));
        digester.Update(std::string(99999, last));
        return digester.Finish();
    };
    EXPECT_EQ(digest('a').headSample, digest('b').headSample);
    EXPECT_NE(digest('a').sampledMd5, digest('b').sampledMd5);
}

// Ten slices of ten bytes, spread evenly over the first 500,000 bytes of a file of a million.
TEST(AttachmentDigester, SpreadsTheHeadSampleOverTheFirst500000Bytes) {
    std::string content(1'000'000, '\0');
    // 50,000 leaves 51 when divided by 251, so the ten slices start with different bytes and one
    // read from the wrong place changes the digest.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    std::string sample;
    for (size_t slice = 0; slice < 10; ++slice) sample += content.substr(slice * 50'000, 10);

    AttachmentDigester digester;
    // Blocks of 4096 don't line up with the slices: byte 50,000 lies 848 bytes into its block.
    for (size_t at = 0; at < content.size(); at += 4096) digester.Update(std::string_view(content).substr(at, 4096));
    EXPECT_EQ(digester.Finish().headSample, kwb::MD5Base64(sample));
}

}  // namespace
}  // namespace VORNSDK
