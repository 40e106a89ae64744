#include "kwb/net/parse_ipv4.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/text/tokenizers.hpp"

namespace kwb {

ParsedIPv4 ParseIPv4(std::string_view text) {
    constexpr int kParts = 4;

    ParsedIPv4 address;
    CStrTok parts(Trim(text), ".");
    for (int i = 0; i < kParts; ++i) {
        const auto part = parts.Next();
        if (!part) return address;
        address.value = address.value << 8 | static_cast<uint32_t>(ParseInt32(*part));
    }
    address.valid = !parts.Next() && address.value != 0;
    return address;
}

}  // namespace kwb
