#pragma once

#include <cstdint>
#include <string>

// What handlers remember within one message.
namespace VORNSDK::SAUtility {

struct PartCounts {
    uint32_t html = 0;
    uint32_t otherText = 0;
    uint32_t seen = 0;
    bool decided = false;
};

// Each is empty when its header names no address.
struct SenderDomains {
    std::string from;
    std::string replyTo;
};

}  // namespace VORNSDK::SAUtility
