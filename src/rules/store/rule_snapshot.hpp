#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kwb/base/ref_count.hpp"
#include "rules/compound/compound_rule_set.hpp"
#include "rules/fixed/fetch_rules.hpp"
#include "rules/meta/second_engine.hpp"
#include "rules/scanner/instance_settings.hpp"

namespace VORNSDK {

class CEvalRuleInstanceSettings;

// A read-only view of one engine's rule sets.
template <class Set>
class PublishedSets {
public:
    PublishedSets() = default;
    explicit PublishedSets(SetsByScanMode<Set> sets) : sets_(std::move(sets)) {
        std::erase_if(sets_, [](const auto& entry) { return entry.second->Rules().empty(); });
    }

    // Null when it has no rules, which every per-message instance accepts. Valid as long as the snapshot.
    const Set* Find(int32_t scanMode) const {
        const auto found = sets_.find(scanMode);
        return found == sets_.end() ? nullptr : found->second.get();
    }

private:
    SetsByScanMode<Set> sets_;
};

// Everything that one message is matched against. The sets and the registry always belong together, and nothing
// changes once it is published. A default one holds no rules.
struct RuleSnapshot final : kwb::CRefCountNumber {
    std::shared_ptr<const CSecondEngine> secondEngine = std::make_shared<CSecondEngine>();  // never null
    std::vector<std::shared_ptr<const rules::ragel::InstanceSettings>> scanners;            // by index name
    PublishedSets<CFixRuleInstanceSettings> fixed;
    PublishedSets<CEvalRuleInstanceSettings> eval;
    PublishedSets<CCompoundRuleInstanceSettings> compound;
    FetchRuleSets fetch;  // null sets before the first login
};

}  // namespace VORNSDK
