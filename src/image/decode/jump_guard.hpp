#pragma once

#include <csetjmp>

namespace ImageLib {

// Runs calls into a C library that reports errors by a jump to `target`. False when it did.
// The jump skips destructors, so `calls` must hold nothing that has one.
template <class Calls>
[[nodiscard]] bool RunGuarded(std::jmp_buf& target, const Calls& calls) {
    if (setjmp(target) != 0) return false;
    calls();
    return true;
}

}  // namespace ImageLib
