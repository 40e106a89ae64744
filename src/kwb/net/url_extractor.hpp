#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// The texts are valid during the call only.
class IUrlExtractorClient {
public:
    virtual ~IUrlExtractorClient() = default;

    // A link without its scheme, query and fragment. It may be empty.
    virtual void OnUrl(std::string_view url) = 0;
    // At most 50 bytes behind the '@' of a "mailto:" address, or behind the last '@' of a link.
    virtual void OnEmailDomain(std::string_view domain) = 0;
};

// Finds links in running text: "http://" and "https://" anywhere, "www." and "mailto:" at the start of a word.
// The text comes in chunks, and where they are cut makes no difference. One thread per extractor.
class CUrlExtractor {
public:
    // Of a longer link, the middle is left out: what stays is the same however the text is cut.
    static constexpr size_t kMaxWholeLink = 64 * 1024;

    explicit CUrlExtractor(IUrlExtractorClient& client);

    void Reset();
    void Scan(std::string_view chunk);
    // Reports the link that the text ends in, if any. The link stays open: only Reset forgets it.
    void Flush();

private:
    // Each takes what belongs to it from the front of `text`, and returns its length.
    size_t ScanProse(std::string_view text);
    size_t ScanLink(std::string_view text);
    size_t ScanMailbox(std::string_view text);
    size_t ScanDomain(std::string_view text);

    void KeepLatest(std::string_view scanned, size_t count);
    const std::string& Link();
    void ReportUrl();

    IUrlExtractorClient& client_;
    uint8_t state_;         // see url_automaton.hpp
    std::string pending_;   // what is known so far of the current link or domain
    bool linkCut_ = false;  // whether the middle of the current link was left out
};

}  // namespace kwb
