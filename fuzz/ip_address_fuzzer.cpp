/*
 * Requires that normalizing an address again changes nothing, and builds IPv6 prefixes.
 */
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/net/ip_address.hpp"

void Fuzz(std::string_view input) {
    const auto normal = kwb::NormalizeIPAddress(input);
    if (normal && kwb::NormalizeIPAddress(*normal) != normal) std::abort();

    // Lengths beyond the 128 bits of an address occur too: 26 bytes ask for 130.
    const uint32_t lengths[] = {static_cast<uint32_t>(input.size()) * 5};
    std::vector<std::string> networks;
    kwb::AddIPv6Prefixes(input, lengths, networks);
}
