#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "rules/scanner/quiet_steps.hpp"
#include "rules/scanner/tables.hpp"

namespace VORNSDK::rules::ragel {

// Runs consistent tables. The caller keeps the state, so any number of threads may share one machine.
//
// The tables cost two bisections a byte. Nearly every byte of a message fires nothing, so those steps also go through a
// matrix (QuietSteps). The 1,000-literal scanner of the benchmarks has 8,586 states and 32 byte classes: its matrix
// takes 1.1 MB and makes it seven times as fast. The matrix is built when the machine first runs, so a machine that is
// only loaded, or never fed, takes no more than its file.
class Machine {
public:
    // Caps the matrix at 16 MB. States that get no row take every step through the tables.
    static constexpr size_t kMaxMatrixCells = size_t{4} << 20;

    explicit Machine(Tables tables, size_t maxMatrixCells = kMaxMatrixCells)
        : tables_(std::move(tables)), maxMatrixCells_(maxMatrixCells) {}

    // Calls `onAction(number)` for each action that fires and returns the new state. Stops at a negative state.
    template <class OnAction>
    int32_t Run(int32_t state, std::string_view text, OnAction&& onAction) const {
        const QuietSteps& quiet = GetQuietSteps();
        while (state >= 0) {
            state = quiet.Skip(state, text);
            if (text.empty()) break;
            const size_t transition = tables_.TransitionOf(state, static_cast<int8_t>(text.front()));
            text.remove_prefix(1);
            state = tables_.targets[transition];
            for (const int32_t action : tables_.ActionsOf(transition)) onAction(action);
        }
        return state;
    }

private:
    const QuietSteps& GetQuietSteps() const {
        const QuietSteps* built = quietSteps_.load(std::memory_order_acquire);
        return built ? *built : BuildQuietSteps();
    }
    const QuietSteps& BuildQuietSteps() const;

    Tables tables_;
    size_t maxMatrixCells_;
    mutable std::mutex building_;
    mutable std::unique_ptr<const QuietSteps> builtSteps_;  // guarded by `building_`
    mutable std::atomic<const QuietSteps*> quietSteps_ = nullptr;
};

}  // namespace VORNSDK::rules::ragel
