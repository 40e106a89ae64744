#pragma once

#include <cstdint>
#include <string>

namespace VORNSDK {

enum class CommStatus : int32_t {
    Unknown = -1,  // No exchange has ended yet.
    Up = 1,
    Down = 2,
};

struct CommStatusText {
    CommStatus status = CommStatus::Unknown;
    std::string text;
};

}  // namespace VORNSDK
