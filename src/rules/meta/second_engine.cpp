#include "rules/meta/second_engine.hpp"

#include "rules/meta/meta_rule_compiler.hpp"

namespace VORNSDK {

void CSecondEngine::AddBasicRule(const RuleRecord& record) { rules_.AddRule({record, std::nullopt}); }

bool CSecondEngine::AddMetaRule(const RuleRecord& record, std::string_view expression,
                                secondengine::MissingNames& missing) {
    const size_t countBefore = rules_.size();
    const std::string line = "meta " + record.name + ' ' + std::string(expression) + '\n';
    const bool compiled = secondengine::MetaRuleCompiler(rules_).CompileLine(line, missing);
    const auto id = rules_.Find(record.name);
    if (!compiled || !id) {
        rules_.Truncate(countBefore);
        return false;
    }
    static_cast<RuleRecord&>(rules_[*id]) = record;
    return true;
}

}  // namespace VORNSDK
