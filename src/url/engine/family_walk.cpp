/*
 * Finds the record for one URL by trying keys in turn: a global prefix key, then, with the URL
 * parsed, a global suffix key and the URL's own. The family of a key may answer by a category
 * rule, a child or its own categories, or one of its rules may send the walk on to another key.
 * key_, kind_, urlText_ and url_ say where the walk stands and have to change together. Run moves
 * the answer out, so an object serves one walk.
 */
#include "url/engine/family_walk.hpp"

#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "url/engine/rule_matching.hpp"
#include "url/key/tld_provider.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

UrlAnswer FamilyWalk::Run() {
    urlText_ = request_.url;
    // The prefix family sees the text as it came, so a category rule there can answer for a text
    // that Parse would refuse. Such an answer carries no parser.
    answer_.record = WalkGlobalFamily(settings_.Ext().webSec.globalFamilyPrefix);
    if (!answer_.record) {
        kwb::CRefCount<CWebSecUrlParser> url = Parse(request_.url);
        answer_.record = WalkParsedUrl(*url);
        answer_.parser = std::move(url);
    }
    return std::move(answer_);
}

kwb::CRefCount<CWebSecUrlParser> FamilyWalk::Parse(std::string_view url) const {
    return kwb::MakeRef<CWebSecUrlParser>(url, *CWebSecTldServiceProvider::Instance().GetService(),
                                          settings_.Config().webSec.validateHost);
}

void FamilyWalk::CheckParses(std::string_view url) const {
    const kwb::CNewUrlParser parsed(url, settings_.Config().webSec.validateHost);
}

FamilyWalk::Record FamilyWalk::WalkParsedUrl(CWebSecUrlParser& url) {
    const WebSecExSettings& webSec = settings_.Ext().webSec;
    if (settings_.IsStrongTLDValidationEnabled() && !url.IsKnownSuffix()) {
        ++stats_.webSecTotalClassifyUrlErrors;
        throw CLogicError(kErrorInvalidArgument, "Unsupported TLD");
    }
    if (url.IsLocalAddress()) {
        return kwb::MakeRef<CUrlCatParent>(std::string(url.GetKey()), Categories{webSec.privateIpCategory},
                                           Validity::FromNow(0));
    }

    // The children are matched against the normalised URL parsed anew, which differs from `url` where a leading
    // "www." follows the one that parsing dropped.
    urlText_ = url.GetNormalizedUrl();
    // FindChild may have parsed the raw text for the prefix family. If that were kept, it would be
    // used for the normalised URL too.
    url_ = nullptr;
    if (Record record = WalkGlobalFamily(webSec.globalFamilySuffix)) return record;

    key_ = url.GetKey();
    kind_.isGlobal = false;
    Record record = ExecuteFamily(0, nullptr);
    if (key_ != url.GetKey()) url.SetKey(key_);
    return record;
}

FamilyWalk::Record FamilyWalk::WalkGlobalFamily(const std::string& key) {
    if (!settings_.Ext().webSec.globalFamilyEnabled) return nullptr;
    key_ = key;
    kind_.isGlobal = true;
    return ExecuteFamily(0, nullptr);
}

// `outer` is the family whose rule has led here.
FamilyWalk::Record FamilyWalk::ExecuteFamily(int depth, const ParentRef& outer) {
    ParentRef family = source_.GetFamily(settings_, request_, key_, kind_);
    if (!family) return OnNoFamily();

    const RecordFlags flags = family->GetFlags();
    const bool isCurrent = !flags.pending && !flags.deleted;
    const bool isUnknown = family->IsUnknown();
    // Rewrites happen at depths 0 to 3. A family reached at depth 4 has its rules ignored,
    // category rules included, so a circle of rules ends there.
    const bool usesRules = isCurrent && family->Rules() && depth < kMaxRewrites;
    if (usesRules && (ApplyDBKeyRules(family) || ApplyEmbeddedUrlRules(family))) {
        // From here on even a fallback is kept as the answer, so null from a global walk means
        // that no rule has changed key_ or urlText_.
        kind_.isGlobal = false;
        return ExecuteFamily(depth + 1, family);
    }
    const bool ruleDecided = usesRules && ApplyCatRules(family);
    Record child = isCurrent && !ruleDecided ? FindChild(*family) : nullptr;

    // A global family answers only through its rules.
    if (kind_.isGlobal && !ruleDecided) return nullptr;
    if (!isCurrent || (isUnknown && !child)) return FallBack(family, flags, outer);
    Record result = child ? std::move(child) : Record(std::move(family));
    return answer_.embedded && outer ? Unite(*result, *outer) : result;
}

FamilyWalk::Record FamilyWalk::OnNoFamily() {
    constexpr char kText[] = "CWebSecEngine::ExecuteFamily() - CWebSecEngine::GetFamily returned NULL";
    kwb::KwbTrace("%s, IsGlobal = %d", kText, kind_.isGlobal);
    if (kind_.isGlobal) return nullptr;
    ++stats_.webSecTotalClassifyUrlErrors;
    throw CGeneralError(kErrorGeneral, kText);
}

FamilyWalk::Record FamilyWalk::FallBack(const ParentRef& family, RecordFlags flags, const ParentRef& outer) {
    // Without an outer family, a pending or unknown one is returned as it is, while a deleted one
    // gives way to a placeholder.
    if (!outer) return flags.deleted ? MakePlaceholder(key_, settings_) : family;
    return settings_.Config().webSec.parserMode ? cache_.ReplaceCategories(family, outer->GetCategories()) : outer;
}

FamilyWalk::Record FamilyWalk::Unite(const CUrlCatInternal& inner, const CUrlCatParent& outer) const {
    Categories both = inner.GetCategories();
    both.insert(both.end(), outer.GetCategories().begin(), outer.GetCategories().end());
    return kwb::MakeRef<CUrlCatInternal>(key_, std::move(both));
}

FamilyWalk::Record FamilyWalk::FindChild(const CUrlCatParent& family) {
    // A URL equal to the key is the family itself and has no child to look for. This return leaves
    // both child counters alone.
    if (!family.Children() || key_ == urlText_) return nullptr;
    std::optional<ChildMatch> match;
    if (family.GetChildCount() == 0 && !url_) {
        // Every family of a preloaded cache file has a store, most of them an empty one. It finds no child, but the
        // URL must fail there as it would before a store with children.
        CheckParses(urlText_);
    } else {
        // The parse is kept for later families: a DB key rule leaves urlText_ as it is, and an
        // embedded URL brings its own parse.
        if (!url_) url_ = Parse(urlText_);
        match = family.Children()->FindChild(*url_, settings_.Ext().webSec.disassemblies);
    }
    ++(match ? stats_.webSecCacheChildHits : stats_.webSecCacheChildMisses);
    if (!match) return nullptr;
    answer_.conclusive = match->conclusive;
    return std::move(match->child);
}

bool FamilyWalk::ApplyDBKeyRules(ParentRef& family) {
    std::optional<UrlRuleHit> hit = MatchRules(*family, UrlRuleType::DBKey, urlText_, stats_);
    if (!hit) return false;
    // The categories are taken first because TakeRuleCategories labels the record with key_, which
    // is still the key of the family that had the rule.
    if (!hit->act->GetValues().empty()) TakeRuleCategories(family, *hit->act);
    key_ = std::move(hit->text);
    kind_.isSubParent = true;
    return true;
}

bool FamilyWalk::ApplyEmbeddedUrlRules(ParentRef& family) {
    std::optional<UrlRuleHit> hit = MatchRules(*family, UrlRuleType::Substitution, urlText_, stats_);
    if (!hit) return false;
    try {
        // Parsing comes before any change, so a text that fails leaves key_, urlText_ and `family`
        // alone, and ExecuteFamily goes on to the category rules.
        url_ = Parse(hit->text);
    } catch (const kwb::CUrlException&) {
        kwb::KwbTrace("nested Url is too short: '%s'", kwb::MaskUrlPasswords(hit->text).c_str());
        return false;
    }
    if (!hit->act->GetValues().empty()) TakeRuleCategories(family, *hit->act);
    key_ = url_->GetKey();
    // urlText_ only borrows, and `hit` ends with this function, so the text has to live in a
    // member.
    urlText_ = embeddedUrl_ = std::move(hit->text);
    answer_.embedded = true;
    return true;
}

bool FamilyWalk::ApplyCatRules(ParentRef& family) {
    const std::optional<UrlRuleHit> hit = MatchRules(*family, UrlRuleType::Category, urlText_, stats_);
    if (hit) TakeRuleCategories(family, *hit->act);
    return hit.has_value();
}

void FamilyWalk::TakeRuleCategories(ParentRef& family, const CPCRERuleAct& rule) const {
    family = kwb::MakeRef<CUrlCatParent>(key_, rule.GetValues(), family->GetValidity());
}

}  // namespace VORNSDK
