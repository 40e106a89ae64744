#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwb {

// Converts with the C library. Gives nothing for bytes that are invalid or cut off, and when the system lacks the
// character set. `iconvName` is one of our own constants, never outside text: it chooses a module to load.
std::optional<std::u16string> IconvToWide(const char* iconvName, std::string_view bytes);

// The same for a single-byte set in which the C library would join a letter and its accent into one character.
std::optional<std::u16string> IconvEachByteToWide(const char* iconvName, std::string_view bytes);

}  // namespace kwb
