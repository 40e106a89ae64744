#include <algorithm>
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/text/fgrep.hpp"

namespace {

struct Searcher : kwb::CFgrep {
    using CFgrep::CFgrep;
    void OnMatch(uint32_t, size_t length, size_t offset) override { end = std::max(end, offset + length); }

    size_t end = 0;
};

}  // namespace

// The first half of the input holds the patterns, and the whole is searched for them.
void Fuzz(std::string_view input) {
    kwb::CFgrepCompiler compiler;
    compiler.Compile(input.substr(0, input.size() / 2));
    Searcher searcher(compiler);
    searcher.Search(input);
    if (searcher.end > input.size()) std::abort();
}
