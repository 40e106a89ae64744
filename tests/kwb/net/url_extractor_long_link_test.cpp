#include <gtest/gtest.h>

#include "kwb/net/url_extractor.hpp"

namespace kwb {
namespace {

struct Recorder : IUrlExtractorClient {
    void OnUrl(std::string_view url) override { urls.emplace_back(url); }
    void OnEmailDomain(std::string_view domain) override { domains.emplace_back(domain); }

    std::vector<std::string> urls;
    std::vector<std::string> domains;
};

Recorder ExtractInPieces(std::string_view text, size_t piece) {
    Recorder recorder;
    CUrlExtractor extractor(recorder);
    for (size_t at = 0; at < text.size(); at += piece) extractor.Scan(text.substr(at, piece));
    extractor.Flush();
    return recorder;
}

constexpr size_t kWholeLink = 64 * 1024;
constexpr size_t kKeptEnd = 4 * 1024;

// A link of `length` bytes behind its scheme: 4 KiB of 'h', then 'm', then 4 KiB of 't'; `middle` goes into the 'm'.
std::string LinkOf(size_t length, const std::string& middle = "") {
    std::string link =
        std::string(kKeptEnd, 'h') + std::string(length - 2 * kKeptEnd, 'm') + std::string(kKeptEnd, 't');
    link.replace(2 * kKeptEnd, middle.size(), middle);
    return link;
}

TEST(UrlExtractorLongLink, KeepsA64KiBLinkWholeAndOfALongerOneBothEndsAndItsLastDomain) {
    const std::string domain = "@" + std::string(60, 'd');
    const std::string ends = std::string(kKeptEnd, 'h') + std::string(kKeptEnd, 't');
    const struct {
        std::string link;
        std::string reported;
        std::vector<std::string> domains;
    } cases[] = {
        {LinkOf(kWholeLink), LinkOf(kWholeLink), {}},
        {LinkOf(kWholeLink, domain), LinkOf(kWholeLink, domain), {std::string(50, 'd')}},
        {LinkOf(kWholeLink + 1), ends, {}},
        {LinkOf(kWholeLink + 1, "@a" + domain),
         ends.substr(0, kKeptEnd) + domain.substr(0, 51) + ends.substr(kKeptEnd),
         {std::string(50, 'd')}},
        {LinkOf(3 * kWholeLink), ends, {}},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {size_t{1} << 20, size_t{1000}, size_t{1}}) {
            const Recorder found = ExtractInPieces("see http://" + c.link + " now", piece);
            ASSERT_EQ(found.urls.size(), 1u) << c.link.size() << " in pieces of " << piece;
            EXPECT_EQ(found.urls[0].size(), c.reported.size()) << c.link.size() << " in pieces of " << piece;
            EXPECT_TRUE(found.urls[0] == c.reported) << c.link.size() << " in pieces of " << piece;
            EXPECT_EQ(found.domains, c.domains) << c.link.size() << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace kwb
