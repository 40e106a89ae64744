#pragma once

#include <string>
#include <string_view>

#include "standins/common/gzip.hpp"

// How the publisher prepares a file before it goes up on a download server.
namespace standin {

// The default of the engine's StaticContentKey setting.
inline constexpr std::string_view kStaticContentKey = "Vk7qLw2Zp4";

// XOR with the repeating key.
std::string Scramble(std::string content, std::string_view key = kStaticContentKey);

}  // namespace standin
