#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/http/curl_request.hpp"

namespace VORNSDK {

// The last few answer times of one centre, in milliseconds.
class CCenterPingInfoHolder {
public:
    // A window of 0 counts as 1.
    explicit CCenterPingInfoHolder(uint32_t window);

    void AddPing(uint32_t sample);
    // Truncated; 0 before the first sample.
    uint32_t GetAverage() const;

private:
    std::deque<uint32_t> samples_;  // Oldest first.
    uint32_t window_;
};

struct CCenterInfo {
    int32_t number;                // From 1. Unlike the position in the list, it never changes.
    kwb::http::CurlTarget target;  // The address is empty until the name has been resolved.
    CCenterPingInfoHolder pingHistory;
};

// The centres, fastest first once they have been measured, and which of them is in use. Not thread-safe.
class CCenterList {
public:
    static constexpr int32_t kNone = -1;

    void Add(std::string hostName, uint32_t pingWindow);

    int32_t Count() const { return static_cast<int32_t>(centers_.size()); }
    CCenterInfo& operator[](int32_t index) { return centers_.at(static_cast<size_t>(index)); }
    std::vector<std::string> HostNames() const;

    int32_t Current() const { return current_; }
    void SetCurrent(int32_t index) { current_ = index; }

    // Equal averages keep their order, and Current() follows its centre.
    void SortByPing();

    // After sorting: the position of a centre with the address of `inUse` that is slower than the first by more than
    // `thresholdMs`. kNone also when `inUse` is the first.
    int32_t FindOutpaced(const kwb::http::CurlTarget& inUse, uint32_t thresholdMs) const;

private:
    std::vector<CCenterInfo> centers_;
    int32_t current_ = kNone;
};

}  // namespace VORNSDK
