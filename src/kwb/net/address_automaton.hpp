#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/net/email_address.hpp"

namespace kwb {

// The pushdown automaton behind ParseAddressList. Each state is a function that looks at the current character or
// reads the next one, and schedules the states that follow; one that schedules nothing leaves the character to the
// state below it. The explicit stack keeps hostile nesting off the thread's own.
class CAddressAutomaton {
public:
    // `text` ends in ';' and outlives the automaton.
    CAddressAutomaton(std::string_view text, AddressSyntax syntax) : text_(text), syntax_(syntax) {}

    AddressList Run() &&;

private:
    using State = void (CAddressAutomaton::*)();
    static constexpr char kConsumed = '\0';

    void ListElement();
    void AfterFirstWord();
    void AfterDotOrSeparator();
    void AfterPhraseWords();
    void PhraseAfterBlank();
    void PhraseWords();
    void AfterOpeningAngle();
    void SourceRoute();
    void AngleLocalPart();
    void Domain();
    void AfterDomain();
    void AfterAddress();

    void Word();
    void PhraseWord();
    void DomainWord();
    void Atom();
    void DotAtom();
    void QuotedString();
    void Comment();
    void DomainLiteral();

    // Schedules states in the order in which they run.
    void Then(State only) { stack_.push_back(only); }
    template <class... States>
    void Then(State first, States... later) {
        Then(later...);
        Then(first);
    }

    bool Read();
    void StepBack() { current_ = text_[--position_]; }
    void Consume();
    std::string TakeToken();
    void Fail();
    void Recover();

    void BeginWord(State word, State atom, bool isAtomStart);
    void BeginDomain();
    void BeginAngleAddress();
    void CompleteAddress();
    bool IsAtomCharacter(char c) const;

    const std::string_view text_;
    const AddressSyntax syntax_;
    size_t position_ = 0;
    char current_ = kConsumed;
    std::string token_;
    std::vector<State> stack_;
    bool mustRecover_ = false;
    KWBEmailAddress address_;
    KWBEmailGroup group_;
    AddressList result_;
};

}  // namespace kwb
