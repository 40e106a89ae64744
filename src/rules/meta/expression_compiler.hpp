#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "rules/meta/rule_collection.hpp"

namespace VORNSDK::secondengine {

using MissingNames = std::set<std::string>;

// Takes one line `NAME (EXPRESSION)` off `text` and registers the rule when its outer parenthesis closes.
//
// From loosest to tightest the operators are "||" and "&&" (one level), "<" and ">", "!", "+" and "-". Blanks do not
// separate words. A word that names no rule is a constant, unless it reads as 0: then it is added to `missing`.
// False for bad syntax and whenever `missing` is not empty afterwards.
bool CompileExpression(std::string_view& text, RuleCollection& rules, MissingNames& missing);

// The most commands that compiling `expression` makes: one for each operator and each word. It is exact for one group
// in parentheses with nothing behind it, as "(A && !B)".
size_t CountCommands(std::string_view expression);

}  // namespace VORNSDK::secondengine
