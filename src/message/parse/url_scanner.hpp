#pragma once

#include <set>
#include <string_view>

#include "kwb/base/string_map.hpp"
#include "kwb/net/url_extractor.hpp"
#include "kwb/net/url_parser.hpp"
#include "message/parse/character_references.hpp"
#include "settings/common/text_set.hpp"

namespace VORNSDK {

enum class TextKind { Plain, Html };

// Collects the links and the e-mail domains of a message's text. Once it has as many keys as it may, it takes no more
// text; links to one host share a key, so their number has no limit.
class CMyURLScanner final : private kwb::IUrlExtractorClient {
public:
    struct ByNormalizedUrl {
        bool operator()(const kwb::CNewUrlParser& a, const kwb::CNewUrlParser& b) const {
            return a.GetNormalizedUrl() < b.GetNormalizedUrl();
        }
    };
    using ParsedUrls = std::set<kwb::CNewUrlParser, ByNormalizedUrl>;

    // On the hosts of `sdfHosts`, which must outlive the scanner, each folder has an owner and a key of its own.
    CMyURLScanner(size_t keyLimit, const TextSet& sdfHosts) : keyLimit_(keyLimit), sdfHosts_(sdfHosts) {}

    void ScanText(std::string_view text, TextKind kind);
    // Takes the links that the text so far ends in.
    void Flush();

    const TextSet& UrlKeys() const { return urlKeys_; }
    const ParsedUrls& Urls() const { return urls_; }
    const TextSet& EmailDomains() const { return emailDomains_; }

private:
    void ScanHtmlLines(std::string_view text);
    void OnUrl(std::string_view text) override;
    void OnEmailDomain(std::string_view domain) override;
    bool IsFull() const { return urlKeys_.size() >= keyLimit_; }

    const size_t keyLimit_;
    const TextSet& sdfHosts_;
    bool done_ = false;

    // The last two see HTML without its line breaks, as a browser would see a link that is wrapped.
    kwb::CUrlExtractor rawExtractor_{*this};
    kwb::CUrlExtractor lineExtractor_{*this};
    kwb::CUrlExtractor decodedExtractor_{*this};
    CharacterReferenceDecoder decoder_;

    kwb::CStringSet seen_;  // all three extractors report most links, and once is enough to parse them
    TextSet urlKeys_;
    ParsedUrls urls_;
    TextSet emailDomains_;
};

}  // namespace VORNSDK
