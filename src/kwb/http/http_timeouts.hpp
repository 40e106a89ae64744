#pragma once

#include <cstdint>

namespace kwb::http {

// The patience of a KWBHttpClient.
struct HttpTimeouts {
    uint32_t connectMs = 30000;  // For each try.
    int32_t connectTries = 3;
    uint32_t sendMs = 10000;     // For each wait until the socket takes more.
    uint32_t receiveMs = 10000;  // For each wait once a response has begun.
    uint32_t requestMs = 40000;  // For the first byte of a response.
};

}  // namespace kwb::http
