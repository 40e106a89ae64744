#pragma once

#include <memory>
#include <string>

#include "rules/meta/second_engine.hpp"
#include "rules/store/families.hpp"

namespace VORNSDK {

// One collection of each rule engine, none null. Copies share the collections.
struct RuleEngines {
    // The rule files and the local rules when proactive patterns are on, and else the local rules alone.
    static RuleEngines SetUpRuleEngines(const CPtr<CSettings>& settings);
    static RuleEngines FromLocalFolder(const CPtr<CSettings>& settings, const std::string& folder, RuleReport& report);

    // The registry of all their rules. Of two rules with one name, that of the earlier member counts.
    std::shared_ptr<const CSecondEngine> RegisterSecondEngine(RuleReport& report) const;

    // Visits the members in their order.
    void ForEach(auto&& visit) {
        visit(scanner);
        visit(fixed);
        visit(eval);
        visit(compound);
    }

    bool operator==(const RuleEngines&) const = default;

    bool LostInstances() const {
        return scanner->LostInstances() || fixed->LostInstances() || eval->LostInstances() || compound->LostInstances();
    }
    bool GaveUpOnIndexLock() const {
        return scanner->GaveUpOnIndexLock() || fixed->GaveUpOnIndexLock() || eval->GaveUpOnIndexLock() ||
               compound->GaveUpOnIndexLock();
    }

    std::shared_ptr<const rules::ragel::Instances> scanner;
    std::shared_ptr<const CFixRuleInstances> fixed;
    std::shared_ptr<const CEvalRuleInstances> eval;
    std::shared_ptr<const CCompoundRuleInstances> compound;
};

// Puts a new collection in the place of `collection`, once `fill` has returned.
template <class Instances>
void Rebuild(std::shared_ptr<const Instances>& collection, const CPtr<CSettings>& settings, auto&& fill) {
    auto fresh = std::make_shared<Instances>(settings);
    fill(*fresh);
    collection = std::move(fresh);
}

template <class Instances>
void Reload(std::shared_ptr<const Instances>& collection, const CPtr<CSettings>& settings,
            kwb::Milliseconds indexPatience = kRuleLockPatience) {
    Rebuild(collection, settings, [&](CRuleInstances& fresh) { fresh.LoadEverything(indexPatience); });
}

}  // namespace VORNSDK
