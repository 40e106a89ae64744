#include "url/model/center_record.hpp"

#include <algorithm>
#include <optional>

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

// Whether a record stays within the budget that it is read with, judged on what it is charged: its parent and lists,
// and each child as it is read; and on the number of its rules. Past the budget its members are no longer kept.
class FamilyReading {
public:
    FamilyReading(uint64_t budget, uint64_t ownSize)
        : budget_(budget == kNoFamilyBudget ? kMaxFamilySize : budget), charged_(ownSize) {}

    // Every child's key holds the parent's, so `count` of them are charged at least this much.
    void Expect(int32_t count, std::string_view parentKey) {
        if (count <= 0) return;
        const uint64_t leastEach = CUrlCatInternal::MemorySizeOf(0, parentKey.size()) + kOperationSize;
        Judge(charged_ + uint64_t(count) * leastEach);
    }

    void ExpectRules(int32_t count) { tooLarge_ = tooLarge_ || count > kMaxFamilyRules; }

    void Charge(uint64_t size) { Judge(charged_ += size); }

    bool Keeps() const { return !tooLarge_; }

private:
    void Judge(uint64_t size) { tooLarge_ = tooLarge_ || size > budget_; }

    const uint64_t budget_;
    uint64_t charged_;
    bool tooLarge_ = false;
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

// Each rule is charged what it takes as it is read, so that no more are compiled once the budget is passed; from there
// on a rule is charged its record alone. One that does not compile takes nothing.
void ReadRules(QVStream& stream, int32_t count, FamilyMembers& members, std::vector<UpdateOperation>& operations,
               FamilyReading& reading) {
    auto rules = std::make_shared<CPCRERuleInstance>();
    uint64_t charged = 0;
    for (; count > 0; --count) {
        const UpdateOperation operation = ReadOperation(stream);
        const UrlRule rule = ReadRule(stream);
        uint64_t size = CPCRERuleAct::RecordSizeOf(rule);
        if (reading.Keeps()) {
            auto act = CPCRERuleAct::Load(rule);
            size = act ? act->GetMemorySize() : 0;
            if (act) {
                rules->AddRuleAct(std::move(act));
                operations.push_back(operation);
            }
        }
        charged += size;
        reading.Charge(size);
        if (!reading.Keeps() && rules) {
            rules.reset();
            std::vector<UpdateOperation>().swap(operations);
        }
    }
    if (reading.Keeps()) {
        members.rules = std::move(rules);
    } else {
        members.extraSize += charged;
    }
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
    FamilyReading reading(record.isFullEntry ? budget : kMaxFamilySize, ownSize);
    reading.Expect(childCount, key);
    reading.ExpectRules(ruleCount);
    if (childCount > 0 || !record.isFullEntry) {
        ReadChildren(stream, childCount, key, members, content.childOperations, reading);
    }
    if (ruleCount > 0 || !record.isFullEntry) ReadRules(stream, ruleCount, members, content.ruleOperations, reading);
    if (!reading.Keeps()) {
        // Charged as the whole family would be, with the lists of the members that it is not given.
        members.extraSize += lists;
        record.isTooLarge = true;
    }
    content.parent =
        kwb::MakeRef<CUrlCatParent>(std::move(key), std::move(categories), validity, RecordFlags{}, std::move(members));
    return record;
}

}  // namespace VORNSDK
