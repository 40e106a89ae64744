#include "standins/center/rule_sets.hpp"

#include "standins/center/scanner_tables.hpp"
#include "standins/common/gzip.hpp"

namespace standin {
namespace {

using Family = RuleSets::Family;

constexpr uint32_t kNoSuchInstance = 1;

constexpr struct {
    Family family;
    Op list;
    Op instance;
} kOperations[] = {
    {Family::Scanner, Op::GetRuleSetList, Op::GetRuleInstance},
    {Family::Fixed, Op::GetFixRuleSetList, Op::GetFixRuleInstance},
    {Family::Eval, Op::GetEvalRuleSetList, Op::GetEvalRuleInstance},
    {Family::Compound, Op::GetCompoundRuleSetList, Op::GetCompoundRuleInstance},
};

// Adds an item that is a list itself.
void AppendNested(std::string& list, const std::string& item) {
    if (!list.empty()) list += ',';
    for (const char c : item) {
        if (c == ',' || c == '\\') list += '\\';
        list += c;
    }
}

std::string InstanceHeaders(const std::string& version, int scanMode) {
    return "RuleDataID: " + version + "\r\nScanMode: " + std::to_string(scanMode) + "\r\n";
}

}  // namespace

RuleSet RecordSet(const std::string& version, int scanMode, const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& record : records) text += "x-prf-class: " + record + "\r\n";
    return {version, InstanceHeaders(version, scanMode), Gzip(text)};
}

RuleSet ScannerSet(const std::string& version, int scanMode, const std::vector<ScannerRule>& rules) {
    std::vector<std::string> literals;
    std::string actions;
    for (const ScannerRule& rule : rules) {
        literals.push_back(rule.literal);
        AppendNested(actions, rule.record);
    }
    return {version, InstanceHeaders(version, scanMode) + "RuleActions: " + actions + "\r\n",
            Gzip(BuildScannerTables(literals).Encode())};
}

RuleSets::RuleSets(Center& center) : center_(center) {
    for (const auto& operations : kOperations) {
        const Catalogue& catalogue = catalogues_[operations.family];
        center.Handle(operations.list, [&catalogue](Call& call) { catalogue.AnswerList(call); });
        center.Handle(operations.instance, [&catalogue](Call& call) { catalogue.AnswerInstance(call); });
    }
}

void RuleSets::Publish(Family family, const std::string& key, RuleSet set) {
    const auto lock = center_.Lock();
    catalogues_.at(family).sets[key] = std::move(set);
}

void RuleSets::Withdraw(Family family, const std::string& key) {
    const auto lock = center_.Lock();
    catalogues_.at(family).sets.erase(key);
}

void RuleSets::SetStatus(Family family, std::string status) {
    const auto lock = center_.Lock();
    catalogues_.at(family).status = std::move(status);
}

void RuleSets::SetListLead(Family family, std::string lead) {
    const auto lock = center_.Lock();
    catalogues_.at(family).lead = std::move(lead);
}

size_t RuleSets::FetchCount() const {
    size_t count = 0;
    for (const auto& operations : kOperations) count += center_.Count(operations.instance);
    return count;
}

void RuleSets::Catalogue::AnswerList(Call& call) const {
    call.in.Text16();
    std::string keys;
    for (const auto& [key, set] : sets) AppendNested(keys, key + ',' + set.version);
    call.out.Text32(lead + "status: " + status + "\r\nkeys: " + keys + "\r\n");
}

void RuleSets::Catalogue::AnswerInstance(Call& call) const {
    constexpr std::string_view kKeyLine = "key: ";
    const std::string parameters = call.in.Text16();
    if (!parameters.starts_with(kKeyLine)) throw MalformedRequest("no key");
    const std::string& key = call.request.fields["key"] =
        parameters.substr(kKeyLine.size(), parameters.find('\r') - kKeyLine.size());
    if (const auto known = sets.find(key); known != sets.end()) {
        call.out.Text32(known->second.headers).Block(known->second.data);
    } else {
        call.status = kNoSuchInstance;
    }
}

}  // namespace standin
