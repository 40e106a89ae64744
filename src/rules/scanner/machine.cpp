/*
 * Builds the matrix once, under a lock, for whichever thread runs the machine first; threads that
 * waited find it built.
 */
#include "rules/scanner/machine.hpp"

namespace VORNSDK::rules::ragel {

const QuietSteps& Machine::BuildQuietSteps() const {
    const std::lock_guard lock(building_);
    if (!builtSteps_) {
        builtSteps_ = std::make_unique<const QuietSteps>(tables_, maxMatrixCells_);
        // Published last, so a thread that reads the pointer without the lock sees a finished
        // matrix.
        quietSteps_.store(builtSteps_.get(), std::memory_order_release);
    }
    return *builtSteps_;
}

}  // namespace VORNSDK::rules::ragel
