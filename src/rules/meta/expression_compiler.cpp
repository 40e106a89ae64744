#include "rules/meta/expression_compiler.hpp"

#include <algorithm>
#include <utility>

#include "kwb/base/ascii.hpp"

namespace VORNSDK::secondengine {
namespace {

using Kind = MetaRuleNode::Kind;

struct Operator {
    std::string_view spelling;
    Kind kind;
    int precedence;
};

constexpr Operator kOperators[] = {
    {"||", Kind::Or, 1}, {"&&", Kind::And, 1}, {"<", Kind::Less, 2},  {">", Kind::Greater, 2},
    {"!", Kind::Not, 3}, {"+", Kind::Plus, 4}, {"-", Kind::Minus, 4},
};
constexpr std::string_view kWordEnders = "|&<>!+-)";

const Operator* FindOperator(std::string_view text) {
    return std::ranges::find_if(kOperators, [&](const auto& o) { return text.starts_with(o.spelling); });
}

// Turns infix into postfix with one operator stack per open parenthesis.
class ExpressionCompiler {
public:
    ExpressionCompiler(RuleCollection& rules, MissingNames& missing) : rules_(rules), missing_(missing) {}

    bool Compile(std::string_view line) {
        while (!line.empty()) {
            const char c = line.front();
            if (kwb::Contains(kWordEnders, c)) {
                if (!TakeOperator(line)) return false;
                continue;
            }
            if (c == '(') {
                Open();
            } else if (!kwb::IsBlank(c)) {
                word_ += c;
            }
            line.remove_prefix(1);
        }
        return missing_.empty();
    }

private:
    bool Started() const { return !groups_.empty(); }

    bool TakeOperator(std::string_view& line) {
        const Operator* op = FindOperator(line);
        const bool known = op != std::end(kOperators);
        const bool closes = line.front() == ')';
        line.remove_prefix(known ? op->spelling.size() : 1);

        // After a missing name the rest is still read, so that the caller learns all of them at once.
        if (!ResolveWord()) return !missing_.empty();
        if (known) Push(*op);
        if (closes) Close();
        return known || closes;
    }

    bool ResolveWord() {
        const std::string word = std::exchange(word_, {});
        if (word.empty()) return true;
        if (!Started()) return false;
        if (const auto id = rules_.Find(word)) {
            commands_.push_back({.kind = Kind::Operand, .operand = *id});
        } else if (const float constant = ParseScore(word); constant != 0) {
            commands_.push_back({.kind = Kind::Constant, .constant = constant});
        } else {
            missing_.insert(word);
            return false;
        }
        return true;
    }

    void Open() {
        if (!Started()) name_ = std::exchange(word_, {});
        groups_.emplace_back();
    }

    // An operator outside the outer parentheses belongs to no rule: "(A) && (B)" means "(A)".
    void Push(const Operator& op) {
        if (!Started()) return;
        EmitOperators(op.kind == Kind::Not ? op.precedence + 1 : op.precedence);
        groups_.back().push_back(&op);
    }

    void Close() {
        if (!Started()) return;
        EmitOperators(0);
        groups_.pop_back();
        if (Started()) return;
        Rule rule;
        rule.name = std::exchange(name_, {});
        // Held for as long as the rules are in force: without the room that growing it left.
        commands_.shrink_to_fit();
        rule.commands = std::exchange(commands_, {});
        rules_.AddRule(std::move(rule));
    }

    void EmitOperators(int minPrecedence) {
        auto& pending = groups_.back();
        for (; !pending.empty() && pending.back()->precedence >= minPrecedence; pending.pop_back()) {
            commands_.push_back({.kind = pending.back()->kind});
        }
    }

    RuleCollection& rules_;
    MissingNames& missing_;
    std::string name_;
    std::string word_;
    std::vector<std::vector<const Operator*>> groups_;
    MetaRuleCommandList commands_;
};

}  // namespace

size_t CountCommands(std::string_view expression) {
    size_t commands = 0;
    bool inWord = false;
    while (!expression.empty()) {
        const Operator* op = FindOperator(expression);
        const char c = expression.front();
        if (op != std::end(kOperators)) {
            ++commands;
            inWord = false;
            expression.remove_prefix(op->spelling.size());
            continue;
        }
        if (kwb::Contains(kWordEnders, c)) {
            inWord = false;
        } else if (c != '(' && !kwb::IsBlank(c) && !inWord) {
            ++commands;
            inWord = true;
        }
        expression.remove_prefix(1);
    }
    return commands;
}

bool CompileExpression(std::string_view& text, RuleCollection& rules, MissingNames& missing) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(line.size());
    return ExpressionCompiler(rules, missing).Compile(line.substr(0, line.find('#')));
}

}  // namespace VORNSDK::secondengine
