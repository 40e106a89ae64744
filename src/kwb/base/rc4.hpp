#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kwb {

// Enciphers or deciphers `data` (the two are the same) with a fresh RC4 state. `key` has 1 to 256 bytes.
std::string ApplyRC4(std::span<const uint8_t> key, std::string_view data);

}  // namespace kwb
