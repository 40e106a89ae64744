#include "center/center_list.hpp"

#include <algorithm>
#include <numeric>

namespace VORNSDK {

CCenterPingInfoHolder::CCenterPingInfoHolder(uint32_t window) : window_(std::max(window, 1U)) {}

void CCenterPingInfoHolder::AddPing(uint32_t sample) {
    if (samples_.size() == window_) samples_.pop_front();
    samples_.push_back(sample);
}

uint32_t CCenterPingInfoHolder::GetAverage() const {
    if (samples_.empty()) return 0;
    return static_cast<uint32_t>(std::accumulate(samples_.begin(), samples_.end(), uint64_t{0}) / samples_.size());
}

void CCenterList::Add(std::string hostName, uint32_t pingWindow) {
    centers_.push_back({Count() + 1, {.hostName = std::move(hostName)}, CCenterPingInfoHolder(pingWindow)});
}

std::vector<std::string> CCenterList::HostNames() const {
    std::vector<std::string> names;
    for (const CCenterInfo& center : centers_) names.push_back(center.target.hostName);
    return names;
}

void CCenterList::SortByPing() {
    const int32_t currentNumber = current_ == kNone ? 0 : (*this)[current_].number;
    std::ranges::stable_sort(centers_, {}, [](const CCenterInfo& center) { return center.pingHistory.GetAverage(); });
    if (current_ == kNone) return;
    current_ =
        static_cast<int32_t>(std::ranges::find(centers_, currentNumber, &CCenterInfo::number) - centers_.begin());
}

int32_t CCenterList::FindOutpaced(const kwb::http::CurlTarget& inUse, uint32_t thresholdMs) const {
    if (centers_.empty()) return kNone;
    const CCenterInfo& first = centers_.front();
    if (first.target.address == inUse.address && first.target.hostName == inUse.hostName) return kNone;

    const uint64_t tolerated = uint64_t{first.pingHistory.GetAverage()} + thresholdMs;
    const auto outpaced = std::ranges::find_if(centers_, [&](const CCenterInfo& center) {
        return center.target.address == inUse.address && center.pingHistory.GetAverage() > tolerated;
    });
    return outpaced == centers_.end() ? kNone : static_cast<int32_t>(outpaced - centers_.begin());
}

}  // namespace VORNSDK
