#pragma once

#include <string>
#include <string_view>

#include "url/engine/family_source.hpp"
#include "url/model/url_cat.hpp"

namespace VORNSDK {

// One URL's way through the families that have a say about it: the global ones, its own, and those that their rules
// lead to.
class FamilyWalk {
public:
    FamilyWalk(FamilySource& source, CWebSecCache& cache, CStatsCollector& stats, const CSettings& settings,
               const UrlRequest& request)
        : source_(source), cache_(cache), stats_(stats), settings_(settings), request_(request) {}

    // Once. Throws kwb::CUrlException for a text that is no URL, CLogicError for a refused suffix, and what the source
    // throws.
    UrlAnswer Run();

private:
    using Record = kwb::CRefCount<const CUrlCatInternal>;

    kwb::CRefCount<CWebSecUrlParser> Parse(std::string_view url) const;
    // Throws what Parse would, at less cost.
    void CheckParses(std::string_view url) const;
    Record WalkParsedUrl(CWebSecUrlParser& url);
    Record WalkGlobalFamily(const std::string& key);

    Record ExecuteFamily(int depth, const ParentRef& outer);
    Record OnNoFamily();
    Record FallBack(const ParentRef& family, RecordFlags flags, const ParentRef& outer);
    Record Unite(const CUrlCatInternal& inner, const CUrlCatParent& outer) const;
    Record FindChild(const CUrlCatParent& family);

    // True when a rule applied. `family` may then have been replaced by a record with that rule's categories.
    bool ApplyDBKeyRules(ParentRef& family);
    bool ApplyEmbeddedUrlRules(ParentRef& family);
    bool ApplyCatRules(ParentRef& family);
    void TakeRuleCategories(ParentRef& family, const CPCRERuleAct& rule) const;

    FamilySource& source_;
    CWebSecCache& cache_;
    CStatsCollector& stats_;
    const CSettings& settings_;
    UrlRequest request_;

    std::string key_;
    LookupKind kind_;
    std::string_view urlText_;                    // What the rules are matched against,
    kwb::CRefCount<const CWebSecUrlParser> url_;  // and the same parsed, once that was needed.
    std::string embeddedUrl_;
    UrlAnswer answer_;
};

}  // namespace VORNSDK
