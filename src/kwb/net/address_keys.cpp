#include "kwb/net/address_keys.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/net/email_address.hpp"

namespace kwb {
namespace {

// Reads backwards from the last '>' to a '<' or a blank. Before the '@' has been met, a blank starts the address
// afresh.
std::optional<std::string> FindInAngleBrackets(std::string_view text) {
    const size_t closing = text.find_last_of("<>");
    if (closing == std::string_view::npos || text[closing] == '<') return std::nullopt;

    std::string address;
    bool atSeen = false;
    for (size_t i = closing; i-- > 0;) {
        const char c = text[i];
        if (c == '<' || (IsBlank(c) && atSeen)) break;
        if (IsBlank(c)) {
            address.clear();
        } else if (c != '>') {
            address += c;
            atSeen = atSeen || c == '@';
        }
    }
    if (!atSeen) return std::nullopt;
    std::ranges::reverse(address);
    return address;
}

}  // namespace

std::optional<EmailAddressKeys> BuildEmailAddressKeys(std::string_view text, std::string_view prefix, bool domainOnly) {
    EmailAddressKeys keys;
    if (const auto parsed = ParseEmailAddress(text)) {
        keys.domain = parsed->domain;
        if (!domainOnly) keys.address.append(prefix).append(parsed->localPart).append("@").append(parsed->domain);
    } else if (const auto found = FindInAngleBrackets(text)) {
        keys.domain = found->substr(found->rfind('@') + 1);
        keys.address.append(prefix).append(*found);
    } else {
        return std::nullopt;
    }
    return keys;
}

}  // namespace kwb
