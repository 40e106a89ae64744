#pragma once

#include <string_view>

#include "rules/meta/expression_compiler.hpp"
#include "rules/meta/rule_collection.hpp"

namespace VORNSDK {

// The registry of all rules. It is filled on one thread, then published and shared read-only by the messages.
class CSecondEngine {
public:
    // The first registration of a name wins.
    void AddBasicRule(const RuleRecord& record);

    // Compiles `expression` under the record's name. When that name is taken, the rule keeps its nature and takes the
    // record's values. A failure registers and removes nothing; `missing` gains the operands that are not known yet.
    bool AddMetaRule(const RuleRecord& record, std::string_view expression, secondengine::MissingNames& missing);

    const secondengine::RuleCollection& Rules() const { return rules_; }

private:
    secondengine::RuleCollection rules_;
};

}  // namespace VORNSDK
