#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kwb/net/url_parser.hpp"
#include "url/key/effective_tld.hpp"
#include "url/key/url_key.hpp"

namespace VORNSDK {

// How much of a URL a key keeps: so many sub-domain labels, counted from the right, and so many path segments.
struct KeyDepth {
    static constexpr int32_t kAll = 99;

    int32_t subDomain;
    int32_t path;
};

// A URL with the keys under which it is looked up. A leading "www." is no part of its host or normalised form.
class CWebSecUrlParser final : public kwb::CNewUrlParser {
public:
    // The service is not needed afterwards. Throws kwb::CUrlException.
    CWebSecUrlParser(std::string_view url, const CEffectiveTldService& tldService, bool validateHost = false);

    // The first-level domain: the registrable end of the host, or the whole of an IP address.
    std::string_view GetFld() const { return GetHost().substr(GetHost().size() - fldLength_); }
    std::string_view GetSubDomain() const;

    // The key of the URL's family. That is the first-level domain, unless a rule has led to another family.
    std::string_view GetKey() const { return rewrittenKey_ ? *rewrittenKey_ : GetFld(); }
    // Only while no other thread knows the parser.
    void SetKey(std::string key) { rewrittenKey_ = std::move(key); }

    int32_t GetTldTokenCount() const { return tldTokenCount_; }
    // -1 for a host that is itself a public suffix.
    int32_t GetSubDomainTokenCount() const { return IsIP() ? 0 : GetHostTokenCount() - tldTokenCount_ - 1; }

    bool HadWwwPrefix() const { return hadWwwPrefix_; }
    bool IsDefaultTld() const { return isDefaultTld_; }
    bool IsKnownSuffix() const { return isKnownSuffix_; }
    // A private or loopback address.
    bool IsLocalAddress() const;

    // A depth beyond what the URL has keeps everything.
    KeyVariant BuildKeyVariant(KeyDepth depth) const;

    std::string Dump() const override;

private:
    void SplitHostName(const CEffectiveTldService& tldService);
    std::string_view HostAtDepth(int32_t depth) const;
    std::string_view PathAtDepth(int32_t depth) const;

    size_t fldLength_ = 0;
    int32_t tldTokenCount_ = 0;
    bool hadWwwPrefix_ = false;
    bool isDefaultTld_ = false;
    bool isKnownSuffix_ = false;
    std::optional<std::string> rewrittenKey_;
};

}  // namespace VORNSDK
