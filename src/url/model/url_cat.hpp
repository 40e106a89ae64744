#pragma once

#include <cstdint>
#include <string>

#include "core/object.hpp"
#include "settings/ext/websec_ex_settings.hpp"
#include "url/key/websec_url_parser.hpp"
#include "url/model/url_record.hpp"

namespace VORNSDK {

// Where a lookup ended, and how it got there.
struct UrlAnswer {
    kwb::CRefCount<const CUrlCatInternal> record{};
    kwb::CRefCount<const CWebSecUrlParser> parser{};  // Empty when the answer came before the URL was parsed.
    bool embedded = false;                            // A rule has put an embedded URL in the place of the host's.
    bool conclusive = true;                           // See ChildMatch.
};

// The answer for one URL, as the host holds it. Immutable.
class CUrlCat : public ZSDKUrlCat, public CUrlCatBase {
public:
    // Categories and nothing else.
    explicit CUrlCat(Categories categories) : CUrlCatBase(std::move(categories)) {}

    // The record's categories, translated by the Center's map and cut to its limit.
    static CPtr<CUrlCat> FromRecord(UrlAnswer answer, const WebSecExSettings& settings);

    // ZSDKUrlFlag bits.
    uint32_t GetFlags() const { return flags_; }
    const std::string& GetCacheKey() const { return cacheKey_; }
    // May be null.
    const CWebSecUrlParser* GetParser() const { return parser_.Get(); }

    // A longer URL may get another answer.
    bool HaveChilds() const { return shape_.hasChildren || !conclusive_; }
    bool HaveRules() const { return shape_.hasRules; }
    bool IsParent() const { return shape_.isParent; }
    bool IsParentWithChilds() const { return shape_.hasChildren; }

private:
    std::string cacheKey_;
    kwb::CRefCount<const CWebSecUrlParser> parser_;
    uint32_t flags_ = 0;
    RecordShape shape_;
    bool conclusive_ = true;
};

}  // namespace VORNSDK
