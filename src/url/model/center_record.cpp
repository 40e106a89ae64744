#include "url/model/center_record.hpp"

#include <algorithm>
#include <optional>

#include "kwb/base/trace.hpp"
#include "kwb/text/pcre.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

constexpr uint64_t kOperationSize = 4;

UpdateOperation ReadOperation(QVStream& stream) { return UpdateOperation{ReadNetByte(stream)}; }

Categories ReadCategories(QVStream& stream) {
    Categories categories(ReadNetByte(stream));
    for (CategoryId& id : categories) id = ReadNetUInt16(stream);
    return categories;
}

// What a child on the wire takes at least: its operation, category count, two string lengths, port and 4 reserved
// bytes.
constexpr size_t kLeastChildBytes = 12;
// A child in the store takes at least this much less than on the wire.
constexpr size_t kChildBytesSpared = 3;

struct WireChild {
    Categories categories;
    std::string subDomain;
    uint16_t port;
    std::string path;
};

WireChild ReadChild(QVStream& stream) {
    WireChild child{.categories = ReadCategories(stream), .subDomain = ReadString16(stream)};
    child.port = ReadNetUInt16(stream);
    child.path = ReadString16(stream);
    ReadNetUInt32(stream);  // Reserved.
    return child;
}

// What a record is read within. Either may be kNoFamilyBudget.
struct FamilyLimits {
    uint64_t budget;     // The cache's: past it the record is refused.
    uint64_t sizeBound;  // One family's: past it the parent is kept alone.
};

// Whether a record stays within what it is read with, judged on what it is charged (its parent and lists, and each
// child as it is read), on the number of its rules and on what they take compiled. Past any of these its members are
// no longer kept; what the children are charged is still counted, for the budget.
class FamilyReading {
public:
    FamilyReading(const FamilyLimits& limits, uint64_t ownSize) : limits_(limits), charged_(ownSize) {}

    // Every child's key holds the parent's, so `count` of them are charged at least this much.
    void Expect(int32_t count, std::string_view parentKey) {
        if (count <= 0) return;
        const uint64_t leastEach = CUrlCatInternal::MemorySizeOf(0, parentKey.size()) + kOperationSize;
        Judge(charged_ + uint64_t(count) * leastEach);
    }

    void ExpectRules(int32_t count) { pastBounds_ = pastBounds_ || count > kMaxFamilyRules; }

    void Charge(uint64_t size) { Judge(charged_ += size); }
    void ChargeCompiledRule(uint64_t size) { pastBounds_ = pastBounds_ || (ruleBytes_ += size) > kMaxFamilyRuleBytes; }

    bool Keeps() const { return !pastBudget_ && !pastBounds_; }
    bool IsPastBudget() const { return pastBudget_; }

private:
    static bool Passes(uint64_t size, uint64_t limit) { return limit != kNoFamilyBudget && size > limit; }
    void Judge(uint64_t size) {
        pastBudget_ = pastBudget_ || Passes(size, limits_.budget);
        pastBounds_ = pastBounds_ || Passes(size, limits_.sizeBound);
    }

    const FamilyLimits limits_;
    uint64_t charged_;
    uint64_t ruleBytes_ = 0;
    bool pastBudget_ = false;
    bool pastBounds_ = false;
};

// The store is given room for what the rest of the answer can hold, so that it does not grow by copying.
std::optional<CUrlCatChildren::Builder> StartChildren(QVStream& stream, int32_t count, std::string_view parentKey) {
    std::optional<CUrlCatChildren::Builder> children(parentKey);
    const size_t unread = stream.UnreadCount();
    const size_t most = std::min<size_t>(std::max(count, 0), unread / kLeastChildBytes);
    children->Reserve(most, unread - most * kChildBytesSpared);
    return children;
}

void ReadChildren(QVStream& stream, int32_t count, std::string_view parentKey, FamilyMembers& members,
                  std::vector<UpdateOperation>& operations, FamilyReading& reading) {
    std::optional<CUrlCatChildren::Builder> children;
    if (reading.Keeps()) children = StartChildren(stream, count, parentKey);
    const ChildKey::ParentPieces parent(parentKey);
    for (; count > 0; --count) {
        const UpdateOperation operation = ReadOperation(stream);
        const WireChild child = ReadChild(stream);
        const size_t keyLength = ChildKey(child.subDomain, child.port, child.path, parent).size();
        const uint64_t size = CUrlCatInternal::MemorySizeOf(child.categories.size(), keyLength) + kOperationSize;
        members.extraSize += size;
        reading.Charge(size);
        if (!reading.Keeps()) {
            children.reset();
            std::vector<UpdateOperation>().swap(operations);
            continue;
        }
        operations.push_back(operation);
        children->AddBelowParent(child.subDomain, child.port, child.path, child.categories);
    }
    if (children) members.children = children->Finish();
}

UrlRule ReadRule(QVStream& stream) {
    UrlRule rule{.type = UrlRuleType{ReadNetByte(stream)}};
    rule.values = ReadCategories(stream);
    rule.pattern = ReadString16(stream);
    rule.text = ReadString16(stream);
    ReadNetUInt32(stream);  // Reserved.
    return rule;
}

// The cache charges rules their list alone, but no more are compiled once they take the bound of one family.
void ReadRules(QVStream& stream, int32_t count, FamilyMembers& members, std::vector<UpdateOperation>& operations,
               FamilyReading& reading, int32_t& tooLarge) {
    auto rules = std::make_shared<CPCRERuleInstance>();
    for (; count > 0; --count) {
        const UpdateOperation operation = ReadOperation(stream);
        const UrlRule rule = ReadRule(stream);
        if (!reading.Keeps()) continue;
        bool isTooLarge = false;
        if (auto act = CPCRERuleAct::Load(rule, &isTooLarge)) {
            reading.ChargeCompiledRule(act->GetMemorySize());
            rules->AddRuleAct(std::move(act));
            operations.push_back(operation);
        }
        tooLarge += isTooLarge;
        if (!reading.Keeps()) {
            rules.reset();
            std::vector<UpdateOperation>().swap(operations);
        }
    }
    if (reading.Keeps()) members.rules = std::move(rules);
}

FamilyLimits LimitsOf(const CenterRecord& record, uint64_t budget) {
    if (record.isFullEntry && budget != kNoFamilyBudget) return {.budget = budget, .sizeBound = kNoFamilyBudget};
    return {.budget = kNoFamilyBudget, .sizeBound = kMaxFamilySize};
}

}  // namespace

CenterRecord ReadCenterRecord(QVStream& stream, uint64_t budget) {
    CenterRecord record{.isFullEntry = ReadNetByte(stream) != 0};
    ReadNetInt16(stream);  // Reserved.
    const int32_t childCount = ReadNetInt32(stream);
    const int32_t ruleCount = ReadNetInt32(stream);

    Categories categories = ReadCategories(stream);
    std::string key = ReadString16(stream);
    const uint32_t ttlSeconds = ReadNetUInt32(stream);
    const Validity validity = Validity::FromNow(ttlSeconds, ReadNetUInt32(stream));

    CUrlParentUpdates& content = record.content;
    FamilyMembers members;
    const uint64_t lists = kMemberListSize * ((childCount > 0) + (ruleCount > 0));
    const uint64_t ownSize = CUrlCatParent(key, categories, validity).GetMemorySize() + lists;
    FamilyReading reading(LimitsOf(record, budget), ownSize);
    reading.Expect(childCount, key);
    reading.ExpectRules(ruleCount);
    if (childCount > 0 || !record.isFullEntry) {
        ReadChildren(stream, childCount, key, members, content.childOperations, reading);
    }
    if (ruleCount > 0 || !record.isFullEntry)
        ReadRules(stream, ruleCount, members, content.ruleOperations, reading, record.rulesTooLarge);
    if (reading.IsPastBudget()) {
        // Charged as the whole family would be, with the lists of the members that it is not given.
        members.extraSize += lists;
        record.isTooLarge = true;
    }
    content.parent =
        kwb::MakeRef<CUrlCatParent>(std::move(key), std::move(categories), validity, RecordFlags{}, std::move(members));
    if (!record.isTooLarge && !reading.Keeps()) content.parent = LeaveMembersOut(*content.parent);
    return record;
}

ParentRef LeaveMembersOut(const CUrlCatParent& family) {
    Validity validity = family.GetValidity();
    validity.refreshValue = 0;
    return kwb::MakeRef<CUrlCatParent>(family.GetKey(), family.GetCategories(), validity, RecordFlags{},
                                       FamilyMembers{.leftOut = true});
}

void TellFamilyLeftOut(const char* caller, const std::string& key) {
    kwb::KwbTraceDiag(kwb::kDiagError,
                      "%s - The family of %s passes the bounds of one family (%d rules, %llu bytes of rules compiled, "
                      "%llu bytes charged): it is kept without its children and rules, and answers with its own "
                      "categories",
                      caller, key.c_str(), kMaxFamilyRules, static_cast<unsigned long long>(kMaxFamilyRuleBytes),
                      static_cast<unsigned long long>(kMaxFamilySize));
}

void TellRulesTooLarge(const char* caller, const std::string& key, int32_t count) {
    kwb::KwbTraceDiag(kwb::kDiagError,
                      "%s - %d rules of the family of %s have patterns that compile to more than %zu bytes: they are "
                      "left out",
                      caller, count, key.c_str(), kwb::CPCRE::kMaxCompiledSize);
}

}  // namespace VORNSDK
