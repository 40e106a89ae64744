#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kwb {

enum class AddressFamily { IPv4, IPv6 };

struct IPAddress {
    AddressFamily family = AddressFamily::IPv4;
    std::array<uint8_t, 16> bytes{};  // in network order; IPv4 uses the first four
};

// IPv4 is exactly four decimal parts, in which leading zeros mean nothing; so is the dotted tail of an IPv6 text.
std::optional<IPAddress> InetPton(AddressFamily family, std::string_view text);

// A dotted quad, or the compressed lower-case form of IPv6.
std::string InetNtop(const IPAddress& address);

// Reads the classic IPv4 notations (one to four parts, each decimal, octal or hexadecimal) into network byte order.
// Like inet_addr, it does not accept the address of all ones.
std::optional<uint32_t> InetAddr(std::string_view text);

std::string FormatIPv4(uint32_t networkOrderAddress);

// The one form under which an address enters keys and signatures: a dotted quad for IPv4 in any notation and for
// IPv6 with a dotted tail, eight groups of four lower-case digits for all other IPv6. None when it is no address.
std::optional<std::string> NormalizeIPAddress(std::string_view text);

// Appends, for each prefix length, the network of an IPv6 address in that same form. Nothing for any other text.
void AddIPv6Prefixes(std::string_view text, std::span<const uint32_t> prefixLengths, std::vector<std::string>& out);

}  // namespace kwb
