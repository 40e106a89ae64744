#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "url/model/url_children.hpp"
#include "url/model/url_record.hpp"
#include "url/model/url_rules.hpp"

namespace VORNSDK {

// How long a parent holds. Times are seconds since 1970.
struct Validity {
    int64_t expiry = 0;         // After this it is asked for again,
    int64_t laterLimit = 0;     // and after this it no longer answers meanwhile.
    uint32_t refreshValue = 0;  // Tells the Center which version is held, so that it can send just the changes.

    static Validity FromNow(uint32_t ttlSeconds, uint32_t refreshValue = 0);
};

// What a parent may have besides its categories. Copies of the parent share it.
struct FamilyMembers {
    std::shared_ptr<const CUrlCatChildren> children{};
    std::shared_ptr<const CPCRERuleInstance> rules{};
    // Accounted on top of kMemberListSize for each of the two.
    uint64_t extraSize = 0;
    // The family passed the bounds of one family, and its parent was kept without its children and rules.
    bool leftOut = false;
};

inline constexpr uint64_t kMemberListSize = 32;

class CUrlCatParent;
using ParentRef = kwb::CRefCount<CUrlCatParent>;

// The head of a family: the record of a registrable domain, or of a key that a rule leads to.
class CUrlCatParent : public CUrlCatInternal {
public:
    CUrlCatParent(std::string key, Categories categories, const Validity& validity, RecordFlags flags = {},
                  FamilyMembers members = {});

    RecordShape GetShape() const override;
    // The figures of the cache's accounting, in which the rules of a family are charged their list alone: what their
    // compiled patterns take is bounded apart (RuleBytes()).
    uint64_t GetMemorySize() const override;
    // What the compiled rules take, each counted as often as it is held.
    uint64_t RuleBytes() const { return Rules() ? Rules()->GetMemorySize() : 0; }
    // Kept without the children and rules that the Center sent, which passed the bounds of one family.
    bool HasMembersLeftOut() const { return members_.leftOut; }

    // Null for a parent without.
    const CUrlCatChildren* Children() const { return members_.children.get(); }
    const CPCRERuleInstance* Rules() const { return members_.rules.get(); }
    size_t GetChildCount() const { return childCount_; }
    size_t GetRuleCount() const { return Rules() ? Rules()->Acts().size() : 0; }
    // Rules()->HasRules(type), told without a look at the rules.
    bool HasRules(UrlRuleType type) const { return (ruleTypes_ >> static_cast<int>(type)) & 1; }

    Validity GetValidity() const { return {expiry_, laterLimit_, refreshValue_}; }
    // Marks it pending, and gives the Center that long to answer.
    void Renew(uint32_t ttlSeconds);

    ParentRef WithCategories(Categories categories) const;

private:
    const uint32_t refreshValue_;
    // Told by the members, which a lookup then reaches only where they hold something: a preloaded cache file gives
    // every family both lists, mostly empty.
    const uint32_t childCount_;
    const uint8_t ruleTypes_;
    std::atomic<int64_t> expiry_;
    std::atomic<int64_t> laterLimit_;
    const FamilyMembers members_;
};

}  // namespace VORNSDK
