#include "kwb/net/ip_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <bit>
#include <charconv>

#include "kwb/base/ascii.hpp"
#include "kwb/base/hex.hpp"
#include "kwb/base/numbers.hpp"

namespace kwb {
namespace {

using Octets = std::array<uint8_t, 4>;

std::string FormatOctets(std::span<const uint8_t, 4> octets) {
    char text[INET_ADDRSTRLEN];
    char* end = text;
    for (const uint8_t octet : octets) {
        end = std::to_chars(end, end + 3, octet).ptr;
        *end++ = '.';
    }
    return {text, end - 1};
}

// By hand, because inet_pton refuses leading zeros and inet_aton reads them as octal.
std::optional<IPAddress> ParseDottedQuad(std::string_view text) {
    IPAddress address;
    const char* position = text.data();
    const char* const end = position + text.size();
    for (size_t i = 0; i < sizeof(Octets); ++i) {
        if (i > 0 && (position == end || *position++ != '.')) return std::nullopt;
        const auto [next, error] = std::from_chars(position, end, address.bytes[i]);
        if (error != std::errc{}) return std::nullopt;
        position = next;
    }
    if (position != end) return std::nullopt;
    return address;
}

// What follows the last ':'.
std::string_view LastGroup(std::string_view text) { return text.substr(text.rfind(':') + 1); }

std::optional<IPAddress> ParseIPv6Text(std::string_view text) {
    if (!Contains(text, ':')) return std::nullopt;
    std::string strict(text);
    if (const std::string_view tail = LastGroup(text); const auto quad = ParseDottedQuad(tail)) {
        strict.replace(text.size() - tail.size(), tail.size(), InetNtop(*quad));
    }
    IPAddress address{.family = AddressFamily::IPv6};
    if (inet_pton(AF_INET6, strict.c_str(), address.bytes.data()) != 1) return std::nullopt;
    return address;
}

std::string FormatExpandedIPv6(const IPAddress& address) {
    std::string text;
    for (size_t i = 0; i < address.bytes.size(); i += 2) {
        if (i > 0) text += ':';
        AppendHex(text, std::span(address.bytes).subspan(i, 2));
    }
    return text;
}

IPAddress NetworkOf(IPAddress address, uint32_t prefixLength) {
    for (uint8_t& byte : address.bytes) {
        const uint32_t keptBits = std::min(prefixLength, 8u);
        byte &= static_cast<uint8_t>(0xFF00 >> keptBits);
        prefixLength -= keptBits;
    }
    return address;
}

}  // namespace

std::optional<IPAddress> InetPton(AddressFamily family, std::string_view text) {
    text = UpToNul(text);
    return family == AddressFamily::IPv4 ? ParseDottedQuad(text) : ParseIPv6Text(text);
}

std::string InetNtop(const IPAddress& address) {
    if (address.family == AddressFamily::IPv4) return FormatOctets(std::span(address.bytes).first<4>());
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, address.bytes.data(), text, sizeof text);
}

std::optional<uint32_t> InetAddr(std::string_view text) {
    // Most texts that come here are host names, which this spares the copy.
    if (text.empty() || !IsDigit(text.front())) return std::nullopt;
    const uint32_t address = inet_addr(std::string(text).c_str());
    if (address == INADDR_NONE) return std::nullopt;
    return address;
}

std::string FormatIPv4(uint32_t networkOrderAddress) {
    return FormatOctets(std::bit_cast<Octets>(networkOrderAddress));
}

std::optional<std::string> NormalizeIPAddress(std::string_view text) {
    text = UpToNul(text);
    if (const auto quad = ParseDottedQuad(text)) return InetNtop(*quad);
    if (const auto ipv6 = ParseIPv6Text(text)) {
        return Contains(text, '.') ? NormalizeIPAddress(LastGroup(text)) : FormatExpandedIPv6(*ipv6);
    }
    if (const auto classic = InetAddr(text)) return FormatIPv4(*classic);
    // Any other integer is written lowest byte first; stored keys depend on it.
    if (IsSignedInteger(text)) return FormatIPv4(htole32(static_cast<uint32_t>(ParseInt32(text))));
    return std::nullopt;
}

void AddIPv6Prefixes(std::string_view text, std::span<const uint32_t> prefixLengths, std::vector<std::string>& out) {
    const auto address = InetPton(AddressFamily::IPv6, text);
    if (!address) return;
    for (const uint32_t length : prefixLengths) out.push_back(FormatExpandedIPv6(NetworkOf(*address, length)));
}

}  // namespace kwb
