/*
 * Decides whether one of a message's relay addresses is on a list. A dot sends an address to the
 * IPv4 networks, and its absence to a set of exact texts; AddEntries and Matches must make that
 * choice alike. Compress has to come between the last AddEntries and the first Matches.
 */
#include "rules/eval/received_list.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "kwb/base/ascii.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/net/parse_ipv4.hpp"
#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kListed = 1;
constexpr std::string_view kSingleHostMask = "255.255.255.255";

std::optional<uint32_t> ParseDottedQuad(std::string_view text) {
    // InetPton judges the form, and ParseIPv4 then only supplies the number.
    if (!kwb::InetPton(kwb::AddressFamily::IPv4, text)) return std::nullopt;
    return kwb::ParseIPv4(text).value;
}

std::optional<kwb::IPv4Network> ParseNetwork(std::string_view entry) {
    const size_t colon = entry.find(':');
    const std::string_view maskText = colon == entry.npos ? std::string_view() : entry.substr(colon + 1);
    const auto address = ParseDottedQuad(entry.substr(0, colon));
    // An entry without a mask, or with nothing after its colon, stands for a single host.
    const auto mask = ParseDottedQuad(maskText.empty() ? kSingleHostMask : maskText);
    if (!address || !mask) return std::nullopt;
    // Only leading ones count, so an inverted mask such as 0.0.0.255 would list every address.
    if (*mask != 0 && *mask >> 31 == 0) return std::nullopt;
    return kwb::IPv4Network{*address, *mask};
}

}  // namespace

bool CBlackWhiteListRcvd::AddEntries(std::string_view item) {
    if (!kwb::Contains(item, '.')) {
        if (!item.empty()) texts_.insert(kwb::NormalizeIPAddress(item).value_or(std::string(item)));
        return true;
    }
    // The networks are gathered here first, so that a bad entry late in the list leaves none of
    // the earlier ones added.
    std::vector<kwb::IPv4Network> networks;
    for (const std::string& entry : kwb::SplitEscapedList(item)) {
        if (entry.empty()) continue;
        const auto network = ParseNetwork(entry);
        if (!network) return false;
        networks.push_back(*network);
    }
    for (const kwb::IPv4Network& network : networks) networks_.Insert(network, kListed);
    return true;
}

bool CBlackWhiteListRcvd::Matches(std::span<const std::string> addresses) const {
    return std::ranges::any_of(addresses, [&](const std::string& address) {
        if (!kwb::Contains(address, '.')) return texts_.contains(address);
        return networks_.Find(kwb::ParseIPv4(address).value) == kListed;
    });
}

}  // namespace VORNSDK
