#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwb {

// What a sender is looked up by, in lists and counters.
struct EmailAddressKeys {
    std::string address;  // The prefix, then local-part@domain.
    std::string domain;
};

// The keys of the first address in a header value; nothing when it holds none. A value that the address parser rejects
// is searched for an address in its last angle brackets. `domainOnly` leaves the address key empty, but only for a
// value that the parser accepts.
std::optional<EmailAddressKeys> BuildEmailAddressKeys(std::string_view text, std::string_view prefix = {},
                                                      bool domainOnly = false);

}  // namespace kwb
