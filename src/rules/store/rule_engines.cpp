/*
 * Builds the set of four rule engines and gathers their rules into one registry. SetUpRuleEngines
 * chooses between the usual reload and a build from the local folder alone. RegisterSecondEngine
 * then reads the finished engines without changing them and returns a registry that its holders
 * can only read.
 */
#include "rules/store/rule_engines.hpp"

#include "kwb/base/trace.hpp"
#include "rules/compound/compile_local_rules.hpp"

namespace VORNSDK {
namespace {

void TraceRegistration(const char* step) {
    kwb::KwbTrace("CMain::RegisterSecondEngine():RegisterSecondEngine %s", step);
}

// Works for any engine whose Sets() maps a key to a set with Rules(), whether the key is an
// instance name or a scan mode.
void AddBasicRules(const auto& collection, CSecondEngine& registry) {
    for (const auto& [key, set] : collection.Sets()) {
        for (const RuleRecord& rule : set->Rules()) registry.AddBasicRule(rule);
    }
}

}  // namespace

RuleEngines RuleEngines::SetUpRuleEngines(const CPtr<CSettings>& settings) {
    RuleReport unread;
    // With proactive patterns off, only the local folder is read, and what it reports is dropped
    // along with `unread`.
    if (!settings->IsProactivePatternsEnabled())
        return FromLocalFolder(settings, settings->GetCustomRulesFilePath(), unread);
    RuleEngines engines;
    // The families share the index lock, so a start waits for a holder that keeps it once, not once a family.
    kwb::Milliseconds indexPatience = kRuleLockPatience;
    engines.ForEach([&](auto& collection) {
        Reload(collection, settings, indexPatience);
        // If the second family gives up, the third and fourth get a patience of 0, so the full
        // wait is spent at most once.
        if (collection->GaveUpOnIndexLock()) indexPatience = kwb::Milliseconds{0};
    });
    return engines;
}

RuleEngines RuleEngines::FromLocalFolder(const CPtr<CSettings>& settings, const std::string& folder,
                                         RuleReport& report) {
    RuleEngines engines;
    engines.ForEach([&](auto& collection) {
        // The same `report` goes to each family in turn, so the caller gets the findings of all of
        // them together.
        Rebuild(collection, settings, [&](CRuleInstances& fresh) { fresh.LoadLocalOnly(folder, report); });
    });
    return engines;
}

std::shared_ptr<const CSecondEngine> RuleEngines::RegisterSecondEngine(RuleReport& report) const {
    const auto registry = std::make_shared<CSecondEngine>();
    TraceRegistration("Started");
    TraceRegistration("1");
    AddBasicRules(*scanner, *registry);
    TraceRegistration("2");
    AddBasicRules(*fixed, *registry);
    TraceRegistration("3");
    AddBasicRules(*eval, *registry);
    TraceRegistration("4");
    // Comes last, so the registry already holds the basic rules of the other three engines when
    // the compound rules are compiled against it.
    CompileLocalRules(compound->Sets(), *registry, report);
    TraceRegistration("Finished");
    return registry;
}

}  // namespace VORNSDK
