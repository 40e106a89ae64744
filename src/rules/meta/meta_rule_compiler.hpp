#pragma once

#include <string_view>

#include "rules/meta/expression_compiler.hpp"

namespace VORNSDK::secondengine {

// Compiles lines of the form `meta NAME (EXPRESSION)` against the rules that a collection already holds.
class MetaRuleCompiler {
public:
    explicit MetaRuleCompiler(RuleCollection& rules) : rules_(rules) {}

    // Compiles "meta", "score" and "action" lines up to the first comment or unknown line. Operands that are not
    // registered are added to `missing`. What was registered before a failure stays.
    bool CompileLine(std::string_view text, MissingNames& missing);

private:
    bool CompileScore(std::string_view& text);
    bool CompileAction(std::string_view& text);
    Rule* TakeRule(std::string_view& text);

    RuleCollection& rules_;
};

}  // namespace VORNSDK::secondengine
