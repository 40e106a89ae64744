/*
 * Passes text on to the link extractor and replaces numeric character references by their byte. A
 * small state machine holds back what may be the start of a reference, and its state and value
 * outlive a call, so "&#6" in one piece and "5;" in the next still give "A". What turns out to be
 * no reference is handed on as text.
 */
#include "message/parse/character_references.hpp"

#include <charconv>
#include <iterator>

#include "kwb/base/ascii.hpp"
#include "kwb/net/url_extractor.hpp"

namespace VORNSDK {

void CharacterReferenceDecoder::Decode(std::string_view text, kwb::CUrlExtractor& out) {
    while (!text.empty()) {
        if (state_ != State::Plain) {
            // A character that is not used up has changed the state, so the next round makes
            // progress with it.
            if (Continue(text.front(), out)) text.remove_prefix(1);
            continue;
        }
        const size_t ampersand = text.find('&');
        out.Scan(text.substr(0, ampersand));
        if (ampersand == text.npos) return;
        text.remove_prefix(ampersand + 1);
        state_ = State::AfterAmpersand;
    }
}

bool CharacterReferenceDecoder::Continue(char c, kwb::CUrlExtractor& out) {
    if (state_ == State::Decimal) return ContinueNumber(c, 10, out);
    if (state_ == State::Hexadecimal) return ContinueNumber(c, 16, out);

    if (state_ == State::AfterAmpersand && c == '#') {
        value_ = 0;
        state_ = State::AfterHash;
        return true;
    }
    if (state_ == State::AfterHash && (kwb::IsDigit(c) || kwb::ToLower(c) == 'x')) {
        state_ = kwb::IsDigit(c) ? State::Decimal : State::Hexadecimal;
        // The "x" is used up here, but a decimal digit is already part of the number and must be
        // seen again by ContinueNumber().
        return state_ == State::Hexadecimal;
    }
    out.Scan(state_ == State::AfterHash ? "&#" : "&");
    state_ = State::Plain;
    // Looking at `c` again in the plain state lets the second ampersand of "&&#65;" open a
    // reference of its own.
    return false;
}

bool CharacterReferenceDecoder::ContinueNumber(char c, int base, kwb::CUrlExtractor& out) {
    if (const int digit = kwb::HexValue(c); digit >= 0 && digit < base) {
        // The cast wraps at each digit: "&#321;" goes 3, 32, 65 and gives "A".
        value_ = static_cast<uint8_t>(value_ * base + digit);
        return true;
    }
    state_ = State::Plain;
    if (c == ';') {
        const char byte = static_cast<char>(value_);
        out.Scan({&byte, 1});
        return true;
    }
    // An unfinished reference stays text, rewritten from its value.
    char text[] = "&#255";
    // A byte takes at most three digits in either base, so the buffer always has room.
    out.Scan({text, std::to_chars(text + 2, std::end(text), value_, base).ptr});
    return false;
}

}  // namespace VORNSDK
