#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "kwb/base/format.hpp"
#include "kwb/text/pcre.hpp"
#include "rules/compound/compound_rule_set.hpp"
#include "rules/eval/eval_rule_set.hpp"
#include "rules/fixed/fix_rule_set.hpp"
#include "rules/scanner/instance_settings.hpp"
#include "rules/store/rule_instances.hpp"

// The four rule engines' ways of taking in a data file and a local file.
namespace VORNSDK {

namespace rules::ragel {

class Instances final : public CRuleInstances {
public:
    static constexpr const FamilyTraits& kTraits = kScannerFamily;

    explicit Instances(const CPtr<CSettings>& settings) : CRuleInstances(kTraits, settings) {}

    const InstancesByName& Sets() const { return instances_; }

private:
    bool LoadInstance(const IndexLine& line) override;
    void LoadLocalViewRules(const std::string& path, RuleReport& report) override;

    InstancesByName instances_;
};

}  // namespace rules::ragel

// An engine that merges all instances of a scan mode into one set, so that a message is matched once per mode. Each
// instance is read aside, and refused whole when its rules take more than `InstanceRules` allows for its records.
template <class Set, class InstanceRules>
class MergedRuleInstances : public CRuleInstances {
public:
    const SetsByScanMode<Set>& Sets() const { return sets_; }

protected:
    using CRuleInstances::CRuleInstances;

    // One for each scan mode that the engine has.
    SetsByScanMode<Set> sets_;

private:
    bool LoadInstance(const IndexLine& line) override {
        const auto set = sets_.find(line.scanMode);
        if (set == sets_.end()) return false;
        std::optional<InstanceRules> rules;
        const auto start = [&](size_t recordBytes) { rules.emplace(recordBytes); };
        const auto read = [&](const RecordFields& record) { rules->ParseRule(record); };
        if (!ReadRecords(line, &Set::FieldBytes, start, read)) return false;
        if (rules->IsRefused()) {
            RefuseForItsRules(line.name, rules->HeldBytes(), rules->RulesRead(), rules->MaxHeldBytes());
            return false;
        }
        if constexpr (requires { rules->PatternsTooLarge(); }) TellOfPatternsTooLarge(line.name, *rules);
        set->second->AddInstance(std::move(*rules));
        return true;
    }

    void TellOfPatternsTooLarge(const std::string& name, const InstanceRules& rules) {
        if (rules.PatternsTooLarge() == 0) return;
        TellHost(name, kwb::FormatString("%s::LoadInstances() - Instance %s has %zu rules whose patterns compile to "
                                         "more than %zu bytes: those rules never hit",
                                         Traits().logClass, name.c_str(), rules.PatternsTooLarge(),
                                         kwb::CPCRE::kMaxCompiledSize));
    }

    void LoadLocalViewRules(const std::string& path, RuleReport& report) override {
        Set::LoadLocalViewRules(path, sets_, report);
    }
};

class CFixRuleInstances final : public MergedRuleInstances<CFixRuleInstanceSettings, FixedInstanceRules> {
public:
    static constexpr const FamilyTraits& kTraits = kFixedFamily;

    explicit CFixRuleInstances(const CPtr<CSettings>& settings);

private:
    void Compile() override;
    std::string DescribeOwnInputs(const CSettings& settings) const override;
};

class CEvalRuleInstances final : public MergedRuleInstances<CEvalRuleInstanceSettings, EvalInstanceRules> {
public:
    static constexpr const FamilyTraits& kTraits = kEvalFamily;

    explicit CEvalRuleInstances(const CPtr<CSettings>& settings);

    bool NeedsFreemail() const;

private:
    void Compile() override;
    std::string DescribeOwnInputs(const CSettings& settings) const override;

    const std::shared_ptr<CFreemailDomains> freemail_ = std::make_shared<CFreemailDomains>();
};

class CCompoundRuleInstances final : public MergedRuleInstances<CCompoundRuleInstanceSettings, CompoundInstanceRules> {
public:
    static constexpr const FamilyTraits& kTraits = kCompoundFamily;

    explicit CCompoundRuleInstances(const CPtr<CSettings>& settings);
};

// Where the free-mail configuration is kept, scrambled.
std::string FreemailPath(const CSettings& settings);

}  // namespace VORNSDK
