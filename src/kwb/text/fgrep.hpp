#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/base/ref_count.hpp"

namespace kwb {

class FgrepAutomaton;

// Compiles a set of fixed strings, which are then searched for without regard to ASCII case. Any number of threads may
// search at once; compiling must not overlap a search. A copy shares the compiled tables.
class CFgrepCompiler : public CRefCountNumber {
public:
    // Each line of `text` is a pattern whose index is its line number; a repeated line keeps its first. A CR before
    // the LF belongs to the pattern. An empty line, or an empty text, gives a set that never matches, and so does a set
    // that needs more than FgrepAutomaton::kMaxStates, which is refused with a trace.
    void Compile(std::string_view text);

    // Collects pattern lines one by one. They take effect with CompileOwnText(), which does nothing while there are
    // none.
    void AddPattern(std::string_view pattern);
    void CompileOwnText();
    const std::string& PatternText() const { return patternText_; }

    // The length of the longest pattern that was ever compiled.
    size_t Longest() const { return longest_; }

    // What the last set refused for its size would have needed: its patterns and its states. None once a set compiles.
    struct Refusal {
        size_t patterns = 0;
        size_t states = 0;
    };
    const std::optional<Refusal>& Refused() const { return refused_; }

    // Whether any pattern occurs in `text`.
    bool Contains(std::string_view text) const;

private:
    friend class CFgrep;
    friend class CFgrepStream;

    std::string patternText_;
    size_t longest_ = 0;
    std::shared_ptr<const FgrepAutomaton> automaton_;
    std::optional<Refusal> refused_;
};

// Searches buffers with the patterns of a compiler, which must outlive it.
class CFgrep {
public:
    explicit CFgrep(const CFgrepCompiler& compiler) : compiler_(&compiler) {}
    virtual ~CFgrep() = default;

    // Reports the longest pattern that ends at each position, in the order of the positions, and tells whether there
    // was any. Takes time in proportion to the buffer's length, whatever it holds, and allocates nothing.
    bool Search(std::string_view buffer);

protected:
    // `offset` is where the match starts in the buffer.
    virtual void OnMatch(uint32_t patternIndex, size_t length, size_t offset) = 0;

private:
    const CFgrepCompiler* compiler_;
};

// Searches one text that arrives in pieces, with the patterns of a compiler that must outlive it: a pattern may begin
// in one piece and end in a later one. Takes time in proportion to the bytes, however they are cut, and allocates
// nothing.
class CFgrepStream {
public:
    explicit CFgrepStream(const CFgrepCompiler& compiler) : compiler_(&compiler) {}
    virtual ~CFgrepStream() = default;

    // Reports the longest pattern that ends at each position of `piece`, in their order.
    void Search(std::string_view piece);

protected:
    // `end` is the position in the piece just behind the match.
    virtual void OnMatch(uint32_t patternIndex, size_t end) = 0;

private:
    const CFgrepCompiler* compiler_;
    uint32_t place_ = 0;  // where the pieces so far have left the automaton; 0 is its start
};

}  // namespace kwb
