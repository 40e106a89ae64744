#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kwb/base/string_map.hpp"
#include "kwb/net/ip_container.hpp"

namespace VORNSDK {

// A list of relays. Filled and compressed on one thread, then shared read-only.
class CBlackWhiteListRcvd {
public:
    // An item with a dot is a comma list of IPv4 "address" or "address:mask"; any other is one address, usually IPv6.
    // False, and nothing is added, when an address or mask is no dotted quad.
    bool AddEntries(std::string_view item);

    // Networks match only after this, and none can be added any more.
    void Compress() { networks_.Compress(); }

    // `addresses` are normalised.
    bool Matches(std::span<const std::string> addresses) const;

private:
    kwb::CStringSet texts_;
    kwb::CIPContainer networks_;
};

}  // namespace VORNSDK
