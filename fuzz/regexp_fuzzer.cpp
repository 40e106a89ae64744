/*
 * Compiles the input as a pattern, where KWBAppExcep is the accepted refusal.
 */
#include "kwb/text/regexp.hpp"

#include "fuzz/fuzz_target.hpp"
#include "kwb/base/exceptions.hpp"

void Fuzz(std::string_view input) {
    try {
        // The pattern ends at the input's first zero byte.
        kwb::CRegExp().Compile(std::string(input).c_str(), input.size() % 2 == 0);
    } catch (const kwb::KWBAppExcep&) {
    }
}
