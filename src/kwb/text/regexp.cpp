#include "kwb/text/regexp.hpp"

#include <iterator>

#include "kwb/base/ascii.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/text/regexp_passes.hpp"

namespace kwb {
namespace {

// From code 1 on.
constexpr const char* kErrorMessages[] = {
    "NULL argument to Execute",
    "corrupted regexp",
    "regexp corruption",
    "corrupted pointers",
    "internal error: bad call of regrepeat",
    "corrupted opcode",
    "NULL parm to regsub",
    "damaged regexp fed to regsub",
    "damaged match string",
    "NULL argument to regcomp",
    "regexp too big",
    "too many ()",
    "unterminated ()",
    "unmatched ()",
    "internal error: junk on end",
    "*+ operand could be empty",
    "nested *?+",
    "invalid [] range",
    "unmatched []",
    "internal error: \\0|) unexpected",
    "?+* follows nothing",
    "trailing \\",
    "internal error: strcspn 0",
    "NULL regexp",
    "Invalid Regular Expression",
};

// Writes each letter outside brackets as a class of its two cases.
std::string WithBothCases(std::string_view pattern) {
    std::string rewritten;
    bool inBrackets = false;
    for (const char c : pattern) {
        if (c == '[' || c == ']') inBrackets = c == '[';
        if (IsAlpha(c) && !inBrackets) {
            rewritten += {'[', ToUpper(c), ToLower(c), ']'};
        } else {
            rewritten += c;
        }
    }
    return rewritten;
}

}  // namespace

const char* RegErrorMessage(int32_t code) {
    return code >= 1 && code <= std::ssize(kErrorMessages) ? kErrorMessages[code - 1] : "Unknown error";
}

void RaiseRegError(RegError error) {
    const auto code = static_cast<int32_t>(error);
    throw KWBAppExcep(RegErrorMessage(code), code);
}

void CRegExp::Compile(const char* pattern, bool ignoreCase) {
    *this = {};
    if (!pattern) RaiseRegError(RegError::NullPattern);
    const std::string source = ignoreCase ? WithBothCases(pattern) : pattern;

    CRegValidator validator;
    WalkRegGrammar(source, validator);
    if (validator.Size() > kMaxProgramSize) RaiseRegError(RegError::TooBig);

    CRegCompiler compiler;
    const bool startsWithClosure = WalkRegGrammar(source, compiler);
    program_ = compiler.TakeProgram();
    FindHints(startsWithClosure);
}

void CRegExp::FindHints(bool startsWithClosure) {
    constexpr RegNode kFirstBranch = sizeof kMarker;
    if (OpcodeOf(program_, NextNode(program_, kFirstBranch)) != RegOpcode::End) return;

    const RegNode first = OperandOf(kFirstBranch);
    if (OpcodeOf(program_, first) == RegOpcode::Exactly) firstCharacter_ = program_[OperandOf(first)];
    anchored_ = OpcodeOf(program_, first) == RegOpcode::Bol;

    // Looking for the literal first pays only where trying each position is expensive.
    if (!startsWithClosure) return;
    for (RegNode node = first; node != kNoRegNode; node = NextNode(program_, node)) {
        if (OpcodeOf(program_, node) != RegOpcode::Exactly) continue;
        const std::string_view literal = &program_[OperandOf(node)];
        if (literal.size() >= must_.size()) must_ = literal;
    }
}

}  // namespace kwb
