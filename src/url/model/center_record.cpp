#include "url/model/center_record.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/net/url_parser.hpp"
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

// The same text that the parser gives for a URL at this place.
std::string ReadChildKey(QVStream& stream, std::string_view parentKey) {
    std::string key = ReadString16(stream);
    const uint16_t port = ReadNetUInt16(stream);
    if (!key.empty()) key += '.';
    if (kwb::Contains(parentKey, ':')) {
        key += parentKey;
    } else {
        key +=
            FormatKey({.host = parentKey.substr(0, parentKey.find('/')), .path = GetKeyPath(parentKey), .port = port});
    }
    return key + ReadString16(stream);
}

// The length of the key that ReadChildKey() builds, read without building it, nor looking through the parent's key.
size_t ReadChildKeyLength(QVStream& stream, size_t parentKeyLength, bool parentHasPort) {
    const size_t subDomain = ReadString16(stream).size();
    const uint16_t port = ReadNetUInt16(stream);
    const size_t path = ReadString16(stream).size();
    const size_t portText =
        parentHasPort || port == kwb::CNewUrlParser::kDefaultPort ? 0 : 1 + std::to_string(port).size();
    return subDomain + (subDomain != 0) + parentKeyLength + portText + path;
}

// Whether a record stays within the budget that it is read with, judged on what it is charged: its parent and lists,
// and each child as it is read; and on the number of its rules. Past the budget its members are no longer kept.
class FamilyReading {
public:
    FamilyReading(uint64_t budget, uint64_t ownSize)
        : budget_(budget == kNoFamilyBudget ? kMaxFamilySize : budget), charged_(ownSize) {}

    // What a child with this many categories and a key of this length is charged.
    static uint64_t ChildSize(size_t categoryCount, size_t keyLength) {
        return kChildWithoutKeyOrCategories + 2 * (uint64_t{categoryCount} + keyLength);
    }

    // Every child's key holds the parent's, so `count` of them are charged at least this much.
    void Expect(int32_t count, std::string_view parentKey) {
        if (count <= 0) return;
        const uint64_t leastEach = ChildSize(0, parentKey.size()) + kOperationSize;
        Judge(charged_ + uint64_t(count) * leastEach);
    }

    void ExpectRules(int32_t count) { tooLarge_ = tooLarge_ || count > kMaxFamilyRules; }

    void Charge(uint64_t size) { Judge(charged_ += size); }

    bool Keeps() const { return !tooLarge_; }

private:
    static constexpr uint64_t kChildWithoutKeyOrCategories = 33;

    void Judge(uint64_t size) { tooLarge_ = tooLarge_ || size > budget_; }

    const uint64_t budget_;
    uint64_t charged_;
    bool tooLarge_ = false;
};

void ReadChildren(QVStream& stream, int32_t count, std::string_view parentKey, FamilyMembers& members,
                  std::vector<UpdateOperation>& operations, FamilyReading& reading) {
    ChildList children;
    const bool parentHasPort = kwb::Contains(parentKey, ':');
    for (; count > 0; --count) {
        const UpdateOperation operation = ReadOperation(stream);
        Categories categories = ReadCategories(stream);
        if (!reading.Keeps()) {
            // Only weighed: building each key would copy the parent's, however long, for every child.
            const uint64_t size = FamilyReading::ChildSize(categories.size(),
                                                           ReadChildKeyLength(stream, parentKey.size(), parentHasPort));
            ReadNetUInt32(stream);  // Reserved.
            members.extraSize += size + kOperationSize;
            reading.Charge(size + kOperationSize);
            continue;
        }
        auto child = kwb::MakeRef<CUrlCatChild>(ReadChildKey(stream, parentKey), std::move(categories));
        ReadNetUInt32(stream);  // Reserved.
        members.extraSize += child->GetMemorySize() + kOperationSize;
        reading.Charge(child->GetMemorySize() + kOperationSize);
        if (!reading.Keeps()) {
            ChildList().swap(children);
            std::vector<UpdateOperation>().swap(operations);
            continue;
        }
        operations.push_back(operation);
        children.push_back(std::move(child));
    }
    if (reading.Keeps()) members.children = std::make_shared<CUrlCatChildren>(std::move(children));
}

void ReadRules(QVStream& stream, int32_t count, FamilyMembers& members, std::vector<UpdateOperation>& operations,
               const FamilyReading& reading) {
    const auto rules = std::make_shared<CPCRERuleInstance>();
    for (; count > 0; --count) {
        const UpdateOperation operation = ReadOperation(stream);
        UrlRule rule{.type = UrlRuleType{ReadNetByte(stream)}};
        rule.values = ReadCategories(stream);
        rule.pattern = ReadString16(stream);
        rule.text = ReadString16(stream);
        ReadNetUInt32(stream);  // Reserved.
        if (!reading.Keeps()) continue;
        if (auto act = CPCRERuleAct::Load(rule)) {
            rules->AddRuleAct(std::move(act));
            operations.push_back(operation);
        }
    }
    if (reading.Keeps()) members.rules = rules;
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
