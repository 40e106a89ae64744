#pragma once

#include <string>
#include <vector>

// Rules in the numbers that a gateway would run, made from the corpus.
namespace bench {

// Pieces of real mail, so that the searches often get deep into a pattern. One in fifty is left able to match.
std::vector<std::string> PickLiterals(size_t count);

// F0 to F4999.
std::vector<std::string> FixedRecords();
// 200 rules over those and over scanner rules named S0, S1 and so on.
std::vector<std::string> CompoundRecords();
// 100 lines of a local rule file, shaped like those of real ones.
std::vector<std::string> ExpressionLines();

}  // namespace bench
