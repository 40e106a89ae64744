#include "kwb/net/address_automaton.hpp"

#include <utility>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

using Self = CAddressAutomaton;

constexpr size_t kMaxStackDepth = 100000;
constexpr size_t kMaxSteps = 1000000;

constexpr bool IsSpecial(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '@' || c == ',' || c == ';' || c == ':' || c == '\\' ||
           c == '"' || c == '.' || c == '[' || c == ']';
}
constexpr bool IsWhiteSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }
constexpr bool IsPrintable(char c) { return c > ' ' && c <= '~'; }
constexpr bool IsDotAtomCharacter(char c) { return c == '.' || (IsPrintable(c) && !IsSpecial(c)); }
constexpr bool CannotBeEnclosed(char c) { return c == '\x7f' || c == '\n'; }

}  // namespace

AddressList CAddressAutomaton::Run() && {
    Then(&Self::ListElement);
    for (size_t steps = 1; !stack_.empty(); ++steps) {
        const State state = stack_.back();
        stack_.pop_back();
        if (stack_.size() > kMaxStackDepth || steps > kMaxSteps) {
            result_.ok = false;
            break;
        }
        mustRecover_ ? Recover() : (this->*state)();
    }
    return std::move(result_);
}

// The end of the text ends the parse.
bool CAddressAutomaton::Read() {
    if (position_ == text_.size()) {
        stack_.clear();
        return false;
    }
    current_ = text_[position_++];
    return true;
}

void CAddressAutomaton::Consume() { token_ += std::exchange(current_, kConsumed); }

// Takes the token, and with it the character that ended it.
std::string CAddressAutomaton::TakeToken() {
    current_ = kConsumed;
    return std::exchange(token_, {});
}

// The parse recovers only if another state is still waiting.
void CAddressAutomaton::Fail() {
    result_.ok = false;
    mustRecover_ = true;
}

void CAddressAutomaton::Recover() {
    mustRecover_ = false;
    stack_.clear();
    const size_t semicolon = text_.find(';', position_);
    if (semicolon == text_.npos) return;
    position_ = semicolon + 1;
    ListElement();
}

bool CAddressAutomaton::IsAtomCharacter(char c) const {
    return !IsSpecial(c) && (syntax_.strict ? IsPrintable(c) : static_cast<unsigned char>(c) > ' ');
}

// The structure of the list.

void CAddressAutomaton::ListElement() {
    if (position_ == text_.size()) return stack_.clear();
    token_.clear();
    group_ = {};
    Then(&Self::Word, &Self::AfterFirstWord);
}

void CAddressAutomaton::AfterFirstWord() {
    if (current_ == '@') return BeginDomain();
    if (current_ == '.') {
        Consume();
        Then(&Self::AfterDotOrSeparator);
    } else if (IsWhiteSpace(current_) && token_.empty()) {
        Consume();
        Then(&Self::Word, &Self::AfterFirstWord);
    } else {
        Then(&Self::AfterPhraseWords);
    }
}

// Behind a dot, or behind the ':' or a ',' of a named group.
void CAddressAutomaton::AfterDotOrSeparator() {
    if (current_ == kConsumed) return Then(&Self::Word, &Self::AfterDotOrSeparator);
    if (current_ == '<') return BeginAngleAddress();
    if (current_ == '@') return BeginDomain();
    if (current_ != '.' && !IsWhiteSpace(current_)) return Fail();
    Then(current_ == '.' ? &Self::AfterDotOrSeparator : &Self::PhraseAfterBlank);
    Consume();
}

void CAddressAutomaton::AfterPhraseWords() {
    if (current_ == '<') return BeginAngleAddress();
    if (current_ == ':') {
        group_.name = TakeToken();
        Then(&Self::AfterDotOrSeparator);
    } else if (IsWhiteSpace(current_)) {
        Consume();
        Then(&Self::PhraseWords, &Self::AfterPhraseWords);
    } else {
        Fail();
    }
}

void CAddressAutomaton::PhraseAfterBlank() {
    if (current_ == kConsumed) return Then(&Self::PhraseWords, &Self::PhraseAfterBlank);
    current_ == '<' ? BeginAngleAddress() : Fail();
}

void CAddressAutomaton::PhraseWords() {
    if (IsWhiteSpace(current_)) Consume();
    if (current_ == kConsumed) Then(&Self::PhraseWord, &Self::PhraseWords);
}

void CAddressAutomaton::BeginAngleAddress() {
    address_.phrase = TakeToken();
    address_.angle = true;
    Then(&Self::AfterOpeningAngle);
}

void CAddressAutomaton::AfterOpeningAngle() {
    if (current_ == kConsumed) {
        if (Read()) Then(&Self::AfterOpeningAngle);
    } else if (current_ == '@') {
        Then(&Self::SourceRoute);
    } else {
        StepBack();
        Then(&Self::Word, &Self::AngleLocalPart);
    }
}

void CAddressAutomaton::SourceRoute() {
    if (current_ == '@') {
        Consume();
        Then(&Self::Domain, &Self::SourceRoute);
    } else if (current_ == ',') {
        Consume();
        if (!Read()) return;
        if (current_ != '@') Fail();
        Then(&Self::SourceRoute);
    } else if (current_ == ':') {
        address_.route = TakeToken();
        Then(&Self::AngleLocalPart);
    } else {
        Fail();
    }
}

void CAddressAutomaton::AngleLocalPart() {
    if (current_ == '.' && !token_.empty()) Consume();
    if (current_ == kConsumed) return Then(&Self::Word, &Self::AngleLocalPart);
    current_ == '@' && !token_.empty() ? BeginDomain() : Fail();
}

void CAddressAutomaton::BeginDomain() {
    address_.localPart = TakeToken();
    Then(&Self::AfterDomain);
}

void CAddressAutomaton::Domain() {
    if (current_ == '.') Consume();
    if (current_ == kConsumed) return Then(&Self::DomainWord, &Self::Domain);
    if (token_.empty()) Fail();
}

void CAddressAutomaton::AfterDomain() {
    if (current_ == kConsumed) return Then(&Self::Domain, &Self::AfterDomain);
    if (current_ == '(') return Then(&Self::Comment, &Self::Domain, &Self::AfterDomain);
    if (current_ == ',' || current_ == ';') return CompleteAddress();
    if (current_ == '>') return address_.angle ? Then(&Self::AfterAddress, &Self::AfterDomain) : Fail();
    if (IsWhiteSpace(current_)) {
        Consume();
        Then(&Self::AfterAddress, &Self::AfterDomain);
    }
}

void CAddressAutomaton::AfterAddress() {
    current_ = position_ < text_.size() ? text_[position_++] : ';';
    if (IsWhiteSpace(current_)) return Then(&Self::AfterAddress);
    if (current_ == '(') return Then(&Self::Comment, &Self::AfterAddress);
    if (current_ != ',' && current_ != ';') Fail();
}

void CAddressAutomaton::CompleteAddress() {
    const bool groupGoesOn = current_ == ',' && !group_.name.empty();
    address_.domain = TakeToken();
    group_.addresses.push_back(std::exchange(address_, {}));
    result_.ok = true;
    if (groupGoesOn) return Then(&Self::AfterDotOrSeparator);
    result_.groups.push_back(std::move(group_));
    Then(&Self::ListElement);
}

// The words that it is made of.

void CAddressAutomaton::Word() {
    if (Read()) BeginWord(&Self::Word, &Self::Atom, IsAtomCharacter(current_));
}

void CAddressAutomaton::PhraseWord() {
    if (Read()) BeginWord(&Self::PhraseWord, &Self::DotAtom, IsDotAtomCharacter(current_));
}

// A comment's '(' stays in the token even when comments are dropped.
void CAddressAutomaton::BeginWord(State word, State atom, bool isAtomStart) {
    if (!isAtomStart && current_ != '"' && current_ != '(') return;
    token_ += current_;
    Then(isAtomStart ? atom : current_ == '"' ? &Self::QuotedString : &Self::Comment, word);
}

void CAddressAutomaton::DomainWord() {
    if (!Read() || (current_ != '[' && !IsAtomCharacter(current_))) return;
    token_ += current_;
    Then(current_ == '[' ? &Self::DomainLiteral : &Self::Atom, &Self::DomainWord);
}

void CAddressAutomaton::Atom() {
    if (!Read()) return;
    if (!IsAtomCharacter(current_)) return StepBack();
    token_ += current_;
    Then(&Self::Atom);
}

void CAddressAutomaton::DotAtom() {
    if (!Read()) return;
    if (!IsDotAtomCharacter(current_)) return StepBack();
    token_ += current_;
    Then(&Self::DotAtom);
}

void CAddressAutomaton::QuotedString() {
    if (!Read()) return;
    if (CannotBeEnclosed(current_)) return Fail();
    if (current_ != '"') Then(&Self::QuotedString);
    if (current_ != '\\' || Read()) token_ += current_;
}

void CAddressAutomaton::Comment() {
    if (!Read()) return;
    if (CannotBeEnclosed(current_)) return Fail();
    const size_t start = position_ - 1;
    if (current_ != ')') Then(&Self::Comment);
    if (current_ == '(') Then(&Self::Comment);
    if (current_ == '\\') Read();
    if (!syntax_.dropComments) token_ += text_.substr(start, position_ - start);
}

void CAddressAutomaton::DomainLiteral() {
    if (!Read()) return;
    if (CannotBeEnclosed(current_) || current_ == '[') return Fail();
    token_ += current_;
    if (current_ != ']') Then(&Self::DomainLiteral);
    if (current_ == '\\' && Read()) token_ += current_;
}

}  // namespace kwb
