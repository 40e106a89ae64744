/*
 * Compiles pattern sets into an automaton and runs searches over it. CFgrep and CFgrepStream read
 * the compiler's current automaton at each call and pass its hits to OnMatch; without an automaton
 * they report nothing.
 */
#include "kwb/text/fgrep.hpp"

#include <algorithm>
#include <limits>

#include "kwb/base/trace.hpp"
#include "kwb/text/fgrep_automaton.hpp"

namespace kwb {

void CFgrepCompiler::Compile(std::string_view text) {
    const FgrepAutomaton::Lines lines(text);
    size_t shortest = std::numeric_limits<size_t>::max();
    for (size_t index = 0; index < lines.size(); ++index) {
        shortest = std::min(shortest, lines[index].size());
        longest_ = std::max(longest_, lines[index].size());
    }
    // Cleared before the early return and the attempt, so an unusable set never leaves the
    // previous one active. Earlier copies of the compiler keep the old tables through their own
    // pointer.
    automaton_ = nullptr;
    refused_.reset();
    if (shortest == 0) return;
    try {
        automaton_ = std::make_shared<const FgrepAutomaton>(lines);
    } catch (const FgrepAutomaton::TooLarge& error) {
        KwbTrace("CFgrepCompiler::Compile() - %zu patterns need %zu states, more than %zu: the set is refused",
                 lines.size(), error.stateCount, FgrepAutomaton::kMaxStates);
        refused_ = Refusal{.patterns = lines.size(), .states = error.stateCount};
    }
}

// An empty pattern adds an empty line, which keeps the whole set from matching.
void CFgrepCompiler::AddPattern(std::string_view pattern) { patternText_.append(pattern).append("\n"); }

void CFgrepCompiler::CompileOwnText() {
    if (!patternText_.empty()) Compile(patternText_);
}

bool CFgrepCompiler::Contains(std::string_view text) const {
    bool found = false;
    if (automaton_) automaton_->Search(text, [&](uint32_t, size_t, size_t) { found = true; });
    return found;
}

bool CFgrep::Search(std::string_view buffer) {
    if (!compiler_->automaton_) return false;

    bool found = false;
    compiler_->automaton_->Search(buffer, [&](uint32_t patternIndex, size_t length, size_t offset) {
        OnMatch(patternIndex, length, offset);
        found = true;
    });
    return found;
}

void CFgrepStream::Search(std::string_view piece) {
    if (!compiler_->automaton_) return;
    // `place_` is an index into this automaton's tables, so the set must stay the same from the
    // first piece to the last. Only the end is reported, as the match may have begun in an earlier
    // piece.
    place_ = compiler_->automaton_->Resume(
        piece, place_, [&](uint32_t patternIndex, size_t, size_t end) { OnMatch(patternIndex, end); });
}

}  // namespace kwb
