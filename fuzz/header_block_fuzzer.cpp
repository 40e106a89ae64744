/*
 * Reads and edits header blocks made from the input, with and without the cut at a blank line, and
 * requires that a header just set can be found.
 */
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/text/header_block.hpp"

using kwb::CHeaderBlock;

void Fuzz(std::string_view input) {
    for (const auto cut : {CHeaderBlock::Cut::No, CHeaderBlock::Cut::AtBlankLine}) {
        CHeaderBlock block(input, cut, CHeaderBlock::LineEnd::Detect);
        for (const auto& header : block) {
            header.GetName();
            header.GetValue();
        }
        block.RemoveHeader("a", CHeaderBlock::Occurrence::All);
        block.SetHeader("b", "1");
        if (!block.Has("b")) std::abort();
    }
}
