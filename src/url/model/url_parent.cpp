/*
 * Builds and renews the head record of a family. The constructor condenses the shared members into
 * a child count and a mask of rule types, which stay fixed, while the two time limits are atomics
 * that Renew moves on a live record. New categories mean a new record over the same members.
 */
#include "url/model/url_parent.hpp"

#include "kwb/platform/clock.hpp"

namespace VORNSDK {
namespace {

constexpr uint64_t kParentSize = 40;
constexpr UrlRuleType kRuleTypes[] = {UrlRuleType::Category, UrlRuleType::DBKey, UrlRuleType::Substitution};

uint8_t RuleTypesOf(const CPCRERuleInstance* rules) {
    uint8_t types = 0;
    for (const UrlRuleType type : kRuleTypes) {
        // Bit n stands for enum value n, so all three types together give 0b1110, the layout that
        // HasRules shifts through.
        if (rules && rules->HasRules(type)) types |= 1U << static_cast<int>(type);
    }
    return types;
}

}  // namespace

Validity Validity::FromNow(uint32_t ttlSeconds, uint32_t refreshValue) {
    const int64_t expiry = kwb::Clock::UnixSeconds() + ttlSeconds;
    // A TTL of 3600 puts the later limit 1200 seconds after expiry; below 3 the two coincide.
    return {.expiry = expiry, .laterLimit = expiry + ttlSeconds / 3, .refreshValue = refreshValue};
}

// The count and the mask read `members` before it is moved from, which holds because members_ is
// declared last.
CUrlCatParent::CUrlCatParent(std::string key, Categories categories, const Validity& validity, RecordFlags flags,
                             FamilyMembers members)
    : CUrlCatInternal(std::move(key), std::move(categories), flags),
      refreshValue_(validity.refreshValue),
      childCount_(members.children ? static_cast<uint32_t>(members.children->Count()) : 0),
      ruleTypes_(RuleTypesOf(members.rules.get())),
      expiry_(validity.expiry),
      laterLimit_(validity.laterLimit),
      members_(std::move(members)) {}

RecordShape CUrlCatParent::GetShape() const {
    return {.isParent = true, .hasChildren = Children() != nullptr, .hasRules = Rules() != nullptr};
}

uint64_t CUrlCatParent::GetMemorySize() const {
    const uint64_t lists = (Children() ? kMemberListSize : 0) + (Rules() ? kMemberListSize : 0);
    return CUrlCatInternal::GetMemorySize() + kParentSize + lists + members_.extraSize;
}

void CUrlCatParent::Renew(uint32_t ttlSeconds) {
    const Validity renewed = Validity::FromNow(ttlSeconds);
    SetPending();
    // Stored before expiry_, because GetValidity loads expiry_ first: whoever sees the new expiry
    // then also sees the new limit.
    laterLimit_ = renewed.laterLimit;
    expiry_ = renewed.expiry;
}

ParentRef CUrlCatParent::WithCategories(Categories categories) const {
    return kwb::MakeRef<CUrlCatParent>(GetKey(), std::move(categories), GetValidity(), GetFlags(), members_);
}

}  // namespace VORNSDK
