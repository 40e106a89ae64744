#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kwb/base/ascii.hpp"

// The transition table of the link extractor, built at compile time from the words that it looks for.
//
// A byte that breaks off a word is not looked at again, so "with www.a.b" holds no link: the blank went to the "h".
// The Center's values were computed this way.
namespace kwb::url_automaton {

using State = uint8_t;

// The states that have a meaning of their own. Those behind them are the letters in between.
enum : State {
    kInWord,
    kAtWordStart,
    kOneW,
    kTwoWs,
    kThreeWs,
    kFoundScheme,
    kFoundWww,
    kInMailbox,
    kInDomain,
    kFoundLinkEnd,
    kFoundInnerScheme,
    kInLink,
    kFirstUnnamed,
};

inline constexpr std::string_view kWordBreaks = " \t\r\n\":>";
inline constexpr std::string_view kLinkEnds = " \t\r\n\"<#?";

constexpr bool IsFinding(State state) { return state >= kFoundScheme && state <= kFoundInnerScheme; }

class CTable {
public:
    constexpr CTable() {
        for (const char c : kWordBreaks) {
            Link(kInWord, c, kAtWordStart);
            Link(kAtWordStart, c, kAtWordStart);
        }
        Link(kAtWordStart, 'w', kOneW);
        Link(kOneW, 'w', kTwoWs);
        Link(kTwoWs, 'w', kThreeWs);
        Link(kThreeWs, '.', kFoundWww);
        Link(Spell(kAtWordStart, "mailto"), ':', kInMailbox);
        AddSchemes(kInWord, kFoundScheme);
        Link(kAtWordStart, 'h', Next(kInWord, 'h'));
        MarkNeutralBytes();

        firstInnerState_ = stateCount_;
        MakeLinkState(kInLink);
        AddSchemes(kInLink, kFoundInnerScheme);
    }

    constexpr State Next(State state, char c) const { return next_[state][static_cast<uint8_t>(c)]; }

    constexpr bool IsInLink(State state) const { return state == kInLink || state >= firstInnerState_; }

    // Outside a link, such a byte leads to kInWord whatever came before it.
    constexpr bool IsNeutral(char c) const { return neutral_[static_cast<uint8_t>(c)]; }

private:
    static constexpr size_t kMaxStates = 32;

    constexpr void Link(State from, char c, State to) {
        next_[from][static_cast<uint8_t>(c)] = to;
        next_[from][static_cast<uint8_t>(ToUpper(c))] = to;
        if (c == '/') next_[from]['\\'] = to;
    }

    constexpr void MakeLinkState(State state) {
        next_[state].fill(kInLink);
        for (const char c : kLinkEnds) Link(state, c, kFoundLinkEnd);
    }

    // Adds a state for each letter, and returns the last.
    constexpr State Spell(State from, std::string_view letters) {
        for (const char c : letters) {
            const State added = stateCount_++;
            if (IsInLink(from)) MakeLinkState(added);
            Link(from, c, added);
            from = added;
        }
        return from;
    }

    constexpr void AddSchemes(State from, State found) {
        const State http = Spell(from, "http");
        Link(Spell(http, ":/"), '/', found);
        Link(Spell(http, "s"), ':', Next(http, ':'));
    }

    constexpr void MarkNeutralBytes() {
        neutral_.fill(true);
        for (const auto& row : next_) {
            for (size_t c = 0; c < row.size(); ++c) neutral_[c] = neutral_[c] && row[c] == kInWord;
        }
    }

    std::array<std::array<State, 256>, kMaxStates> next_{};
    std::array<bool, 256> neutral_{};
    State stateCount_ = kFirstUnnamed;
    State firstInnerState_ = kMaxStates;
};

}  // namespace kwb::url_automaton
