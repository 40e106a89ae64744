#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/object.hpp"

namespace VORNSDK {

// What is counted for an outbound sender, in the order of the bits of `OSCounters` and of a report's columns.
struct SenderCount {
    enum Kind { Suspected, Messages, Spam, Bulk, Confirmed, Recipients, Virus, kKinds };
};

template <class Value>
using PerSenderCount = std::array<Value, SenderCount::kKinds>;

// An outbound sender as it stood after one of its messages. Only read once a result holds it.
struct CSenderID : ZSDKSenderID {
    std::string sender;
    PerSenderCount<int32_t> totals{};  // within the time window
    int64_t timer = 0;                 // when the threshold bits were last cleared, in seconds since 1970
    int32_t threshold = 0;             // the ZSDKSenderThreshold bits that this message set
};

}  // namespace VORNSDK
