#include "kwb/text/fgrep.hpp"

#include <algorithm>
#include <vector>

#include "kwb/text/fgrep_automaton.hpp"

namespace kwb {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    do {
        lines.push_back(text.substr(0, text.find('\n')));
        text.remove_prefix(std::min(lines.back().size() + 1, text.size()));
    } while (!text.empty());
    return lines;
}

}  // namespace

void CFgrepCompiler::Compile(std::string_view text) {
    const std::vector<std::string_view> patterns = SplitLines(text);
    const auto [shortest, longest] = std::ranges::minmax(patterns, {}, &std::string_view::size);
    automaton_ = shortest.empty() ? nullptr : std::make_shared<const FgrepAutomaton>(patterns);
    longest_ = std::max(longest_, longest.size());
}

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
    place_ = compiler_->automaton_->Resume(
        piece, place_, [&](uint32_t patternIndex, size_t, size_t end) { OnMatch(patternIndex, end); });
}

}  // namespace kwb
