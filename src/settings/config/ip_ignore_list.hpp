#pragma once

#include <cstdint>
#include <string_view>

#include "kwb/net/ip_container.hpp"

namespace VORNSDK {

// The relays that are passed over in the search for a message's sender.
class CIpIgnoreList {
public:
    CIpIgnoreList() = default;
    // "address:mask,address:mask,...". An entry without a mask, even an empty one, covers every address.
    explicit CIpIgnoreList(std::string_view list);

    bool IsEmpty() const { return isEmpty_; }
    // `address` is a value of kwb::ParseIPv4.
    bool Contains(uint32_t address) const { return networks_.Find(address) == kIgnored; }

private:
    static constexpr uint32_t kIgnored = 1;

    kwb::CIPContainer networks_;
    bool isEmpty_ = true;
};

}  // namespace VORNSDK
