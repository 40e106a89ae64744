#pragma once

#include <cstdint>

namespace VORNSDK {

// The numbers travel in front of each value set of a request.
enum class FeatureKind : uint8_t {
    Subject = 1,
    SenderIP = 2,
    Image = 3,
    Url = 4,
    Domain = 5,
    From = 6,
    SubjectBody = 7,
    ApxSubject = 8,
};

}  // namespace VORNSDK
