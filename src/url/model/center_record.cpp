#include "url/model/center_record.hpp"

#include "kwb/base/ascii.hpp"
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

void ReadChildren(QVStream& stream, int32_t count, std::string_view parentKey, FamilyMembers& members,
                  std::vector<UpdateOperation>& operations) {
    ChildList children;
    for (; count > 0; --count) {
        operations.push_back(ReadOperation(stream));
        Categories categories = ReadCategories(stream);
        children.push_back(kwb::MakeRef<CUrlCatChild>(ReadChildKey(stream, parentKey), std::move(categories)));
        ReadNetUInt32(stream);  // Reserved.
        members.extraSize += children.back()->GetMemorySize() + kOperationSize;
    }
    members.children = std::make_shared<CUrlCatChildren>(std::move(children));
}

void ReadRules(QVStream& stream, int32_t count, FamilyMembers& members, std::vector<UpdateOperation>& operations) {
    const auto rules = std::make_shared<CPCRERuleInstance>();
    for (; count > 0; --count) {
        const UpdateOperation operation = ReadOperation(stream);
        UrlRule rule{.type = UrlRuleType{ReadNetByte(stream)}};
        rule.values = ReadCategories(stream);
        rule.pattern = ReadString16(stream);
        rule.text = ReadString16(stream);
        ReadNetUInt32(stream);  // Reserved.
        if (auto act = CPCRERuleAct::Load(rule)) {
            rules->AddRuleAct(std::move(act));
            operations.push_back(operation);
        }
    }
    members.rules = rules;
}

}  // namespace

CenterRecord ReadCenterRecord(QVStream& stream) {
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
    if (childCount > 0 || !record.isFullEntry) ReadChildren(stream, childCount, key, members, content.childOperations);
    if (ruleCount > 0 || !record.isFullEntry) ReadRules(stream, ruleCount, members, content.ruleOperations);
    content.parent =
        kwb::MakeRef<CUrlCatParent>(std::move(key), std::move(categories), validity, RecordFlags{}, std::move(members));
    return record;
}

}  // namespace VORNSDK
