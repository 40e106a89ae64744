#include "kwb/base/ascii.hpp"
#include "kwb/text/regexp_passes.hpp"

namespace kwb {
namespace {

using enum RegOpcode;

constexpr int kMaxGroups = 9;
constexpr std::string_view kClosures = "*+?";
constexpr std::string_view kEndsLiteral = "\n$().[^|*+?";

// The code of one construct.
struct Fragment {
    RegNode node = kNoRegNode;
    bool hasWidth = false;  // never matches the empty string
    bool simple = false;    // matches exactly one character
    bool startsWithClosure = false;
};

RegOpcode Numbered(RegOpcode opcode, int group) { return static_cast<RegOpcode>(static_cast<int>(opcode) + group); }

class CGrammar {
public:
    CGrammar(std::string_view pattern, IRegPass& pass) : rest_(pattern), pass_(pass) {}

    Fragment ParsePattern() {
        const Fragment pattern = ParseAlternatives(kNoRegNode, End);
        if (!rest_.empty()) RaiseRegError(RegError::UnmatchedParenthesis);
        return pattern;
    }

private:
    bool NextIsOneOf(std::string_view characters) const {
        return !rest_.empty() && Contains(characters, rest_.front());
    }

    char Take() {
        const char c = rest_.front();
        rest_.remove_prefix(1);
        return c;
    }

    bool Accept(std::string_view text) {
        if (!rest_.starts_with(text)) return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    void Chain(RegNode& chain, RegNode node) {
        if (chain == kNoRegNode) {
            chain = node;
        } else {
            pass_.LinkTail(chain, node);
        }
    }

    Fragment ParseGroup() {
        if (groups_ == kMaxGroups) RaiseRegError(RegError::TooManyGroups);
        const int number = ++groups_;
        const Fragment group = ParseAlternatives(pass_.EmitNode(Numbered(Open, number)), Numbered(Close, number));
        if (!Accept(")")) RaiseRegError(RegError::UnterminatedGroup);
        return group;
    }

    Fragment ParseAlternatives(RegNode opening, RegOpcode closing) {
        Fragment all{.node = opening, .hasWidth = true};
        do {
            const Fragment branch = ParseBranch();
            Chain(all.node, branch.node);
            all.hasWidth &= branch.hasWidth;
            all.startsWithClosure |= branch.startsWithClosure;
        } while (Accept("|"));
        const RegNode end = pass_.EmitNode(closing);
        pass_.LinkTail(all.node, end);
        pass_.LinkBranchTails(all.node, end);
        return all;
    }

    Fragment ParseBranch() {
        Fragment branch{.node = pass_.EmitNode(Branch)};
        RegNode previous = kNoRegNode;
        while (!rest_.empty() && !NextIsOneOf("|)")) {
            const Fragment piece = ParsePiece();
            branch.hasWidth |= piece.hasWidth;
            if (previous == kNoRegNode) branch.startsWithClosure = piece.startsWithClosure;
            Chain(previous, piece.node);
            previous = piece.node;
        }
        if (previous == kNoRegNode) pass_.EmitNode(Nothing);
        return branch;
    }

    Fragment ParsePiece() {
        const Fragment atom = ParseAtom();
        if (!NextIsOneOf(kClosures)) return atom;
        const char closure = Take();
        if (closure != '?' && !atom.hasWidth) RaiseRegError(RegError::EmptyOperand);
        if (NextIsOneOf(kClosures)) RaiseRegError(RegError::NestedClosure);

        if (closure == '?') {
            MakeOptional(atom.node);
        } else if (atom.simple) {
            pass_.InsertNode(closure == '*' ? Star : Plus, atom.node);
        } else if (closure == '*') {
            MakeZeroOrMore(atom.node);
        } else {
            MakeOneOrMore(atom.node);
        }
        return {.node = atom.node, .hasWidth = closure == '+', .startsWithClosure = closure != '?'};
    }

    // (x|)
    void MakeOptional(RegNode node) {
        pass_.InsertNode(Branch, node);
        pass_.LinkTail(OperandOf(node), AddEmptyAlternative(node));
    }

    // (x<back to the branch>|)
    void MakeZeroOrMore(RegNode node) {
        pass_.InsertNode(Branch, node);
        pass_.LinkTail(OperandOf(node), pass_.EmitNode(Back));
        pass_.LinkTail(OperandOf(node), node);
        AddEmptyAlternative(node);
    }

    // x(<back to x>|)
    void MakeOneOrMore(RegNode node) {
        pass_.LinkTail(node, pass_.EmitNode(Branch));
        pass_.LinkTail(pass_.EmitNode(Back), node);
        AddEmptyAlternative(node);
    }

    // Returns the node where the alternatives join.
    RegNode AddEmptyAlternative(RegNode chain) {
        pass_.LinkTail(chain, pass_.EmitNode(Branch));
        const RegNode join = pass_.EmitNode(Nothing);
        pass_.LinkTail(chain, join);
        return join;
    }

    Fragment ParseAtom() {
        if (NextIsOneOf(kClosures)) RaiseRegError(RegError::ClosureFollowsNothing);
        if (rest_ == "\\") RaiseRegError(RegError::TrailingBackslash);
        if (Accept("^")) return {.node = pass_.EmitNode(Bol)};
        if (Accept("$")) return {.node = pass_.EmitNode(Eol)};
        if (Accept("\\<")) return {.node = pass_.EmitNode(WordA)};
        if (Accept("\\>")) return {.node = pass_.EmitNode(WordZ)};
        if (Accept(".")) return {.node = pass_.EmitNode(Any), .hasWidth = true, .simple = true};
        if (Accept("(")) return ParseGroup();
        if (Accept("[")) return ParseBracketExpression();
        return ParseLiteral();
    }

    Fragment ParseBracketExpression() {
        const RegNode node = pass_.EmitNode(Accept("^") ? AnyBut : AnyOf);
        char previous = '\0';
        if (NextIsOneOf("]-")) pass_.EmitByte(previous = Take());
        while (!Accept("]")) {
            if (rest_.empty()) RaiseRegError(RegError::UnmatchedBracket);
            char member = Take();
            if (member == '-' && !rest_.empty() && !NextIsOneOf("]")) {
                member = Take();
                EmitRangeAfter(static_cast<uint8_t>(previous), static_cast<uint8_t>(member));
            } else {
                pass_.EmitByte(member);
            }
            previous = member;
        }
        pass_.EmitByte('\0');
        return {.node = node, .hasWidth = true, .simple = true};
    }

    void EmitRangeAfter(int first, int last) {
        if (last < first) RaiseRegError(RegError::InvalidRange);
        for (int c = first + 1; c <= last; ++c) pass_.EmitByte(static_cast<char>(c));
    }

    Fragment ParseLiteral() {
        const RegNode node = pass_.EmitNode(Exactly);
        size_t length = 0;
        do {
            const std::string_view before = rest_;
            Accept("\\");
            const char c = Take();
            if (length > 0 && NextIsOneOf(kClosures)) {
                rest_ = before;  // the closure applies to this character alone
                break;
            }
            pass_.EmitByte(c);
            ++length;
        } while (LiteralGoesOn());
        pass_.EmitByte('\0');
        return {.node = node, .hasWidth = true, .simple = length == 1};
    }

    bool LiteralGoesOn() const {
        if (rest_.empty() || NextIsOneOf(kEndsLiteral)) return false;
        return rest_ != "\\" && !rest_.starts_with("\\<") && !rest_.starts_with("\\>");
    }

    std::string_view rest_;
    IRegPass& pass_;
    int groups_ = 0;
};

}  // namespace

bool WalkRegGrammar(std::string_view pattern, IRegPass& pass) {
    return CGrammar(pattern, pass).ParsePattern().startsWithClosure;
}

}  // namespace kwb
