#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwb {

// One mailbox of an address list. The parts are kept as written: sender keys are hashed from them, so blanks and
// quotes that a tidier parser would remove must stay.
struct KWBEmailAddress {
    std::string localPart;
    std::string domain;
    std::string route;   // "@a,@b" of <@a,@b:j@h>
    std::string phrase;  // the display name, up to the '<'
    bool angle = false;  // written in angle brackets
};

// An address outside any named group gets a group of its own, without a name.
struct KWBEmailGroup {
    std::string name;
    std::vector<KWBEmailAddress> addresses;
};

struct AddressSyntax {
    bool dropComments = true;
    bool strict = false;  // atoms may hold printable ASCII only
};

struct AddressList {
    std::vector<KWBEmailGroup> groups;  // every group that was completed, even when `ok` is false
    bool ok = false;                    // an address was completed, and no error came after it
};

// Parses an RFC 822 address list. After an error, parsing resumes behind the next ';'.
AddressList ParseAddressList(std::string_view text, AddressSyntax syntax = {});

// The first address of a list that parses.
std::optional<KWBEmailAddress> ParseEmailAddress(std::string_view text);

}  // namespace kwb
