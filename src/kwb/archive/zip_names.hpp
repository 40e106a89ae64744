#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// Whether a name or comment reads as UTF-8: plain ASCII, or sequences of a lead byte and its continuation bytes,
// without checking which characters they make.
bool IsZipUtf8(std::string_view bytes);

// The name of an entry as its record gives it: a NUL becomes a space.
std::string ZipNameAsRead(std::string_view name);

// The name under which an entry is listed, in UTF-8: the Unicode path of an extra field whose checksum fits the name
// as read, up to its first NUL; else the name as read, converted from code page 437 when it is flagged neither as
// UTF-8 nor reads as such. Other zip readers list the same names.
std::string ZipEntryName(std::string_view rawName, std::string_view extraFields, uint16_t flags);

}  // namespace kwb
