#include "kwb/net/url_extractor.hpp"

#include "fuzz/chunk_property.hpp"
#include "fuzz/fuzz_target.hpp"

namespace {

struct Findings : kwb::IUrlExtractorClient {
    void OnUrl(std::string_view url) override { texts.emplace_back(url); }
    void OnEmailDomain(std::string_view domain) override { texts.emplace_back(domain); }

    std::vector<std::string> texts;
};

std::vector<std::string> Extract(std::string_view text, size_t chunkSize) {
    Findings findings;
    kwb::CUrlExtractor extractor(findings);
    FeedChunks(text, chunkSize, [&](std::string_view chunk) { extractor.Scan(chunk); });
    extractor.Flush();
    return findings.texts;
}

}  // namespace

// The automaton's table gives the fuzzer no hint of the words it looks for, so they are supplied.
void Fuzz(std::string_view input) {
    for (const char* opening : {"", "http://", "www", "mailto:"})
        RequireChunkIndependence(opening + std::string(input), Extract);
}
