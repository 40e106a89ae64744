#include "kwb/net/ip_container.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace kwb {
namespace {

constexpr uint32_t kLastAddress = std::numeric_limits<uint32_t>::max();

}  // namespace

void CIPContainer::Insert(IPv4Network network, uint32_t value) {
    if (IsCompressed()) return;
    const auto hostBits = static_cast<uint32_t>(uint64_t{kLastAddress} >> std::countl_one(network.mask));
    const Span span{network.address & ~hostBits, network.address | hostBits};
    if (value == 0) {
        networks_.erase(span);
    } else {
        networks_[span] = value;
    }
}

// Networks nest or lie apart, so one sweep with a stack of those still open cuts the address space into ranges.
void CIPContainer::Compress() {
    if (IsCompressed()) return;
    std::vector<std::pair<Span, uint32_t>> open;
    const auto closeThoseEndingBefore = [&](uint32_t address) {
        while (!open.empty() && open.back().first.last < address) {
            const uint32_t next = open.back().first.last + 1;
            open.pop_back();
            StartRange({next, open.empty() ? 0 : open.back().second});
        }
    };

    StartRange({0, 0});
    for (const auto& [span, value] : networks_) {
        closeThoseEndingBefore(span.first);
        open.emplace_back(span, value);
        StartRange({span.first, value});
    }
    closeThoseEndingBefore(kLastAddress);
    networks_.clear();
}

void CIPContainer::StartRange(Range range) {
    if (!ranges_.empty() && ranges_.back().first == range.first) ranges_.pop_back();
    if (ranges_.empty() || ranges_.back().value != range.value) ranges_.push_back(range);
}

uint32_t CIPContainer::Find(uint32_t address) const {
    if (!IsCompressed()) return 0;
    return std::prev(std::ranges::upper_bound(ranges_, address, {}, &Range::first))->value;
}

}  // namespace kwb
