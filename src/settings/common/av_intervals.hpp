#pragma once

#include <cstdint>

#include "kwb/base/trace.hpp"

namespace VORNSDK {

struct AVIntervals {
    uint32_t updateMin = 0;
    uint32_t fullUpdateMin = 0;
};

// Full updates that come more often than plain ones are worth a warning, but are left as they are.
inline void WarnIfInverted(AVIntervals intervals) {
    if (intervals.fullUpdateMin >= intervals.updateMin) return;
    kwb::KwbTraceDiag(
        kwb::kDiagError,
        "[CAVExSettings::Init()] X-AV-UpdateURLIntervalMin(%d) is greater then X-AV-FullUpdateIntervalMin(%d)",
        static_cast<int>(intervals.updateMin), static_cast<int>(intervals.fullUpdateMin));
}

}  // namespace VORNSDK
