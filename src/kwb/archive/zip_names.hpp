#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/archive/zip_directory.hpp"

namespace kwb {

// Whether libzip takes these bytes as UTF-8, as it must for a name or comment flagged as such: plain ASCII, or
// sequences of a lead byte and its continuation bytes, without checking which characters they make.
bool IsZipUtf8(std::string_view bytes);

// The name of an entry as libzip reads it from a record: a NUL becomes a space.
std::string ZipNameAsRead(std::string_view name);

// The name of an entry as libzip enters it in its table of names: the Unicode path of an extra field whose checksum
// fits the name as read, else the name as read, from code page 437 when it is neither ASCII nor UTF-8; up to its first
// NUL, as libzip keeps it as a C string.
std::string ZipTableName(const ZipDirectoryEntry& entry);

// The steps that libzip's table takes while it enters these names in turn: its chains hold every name whose hash falls
// into one slot, and a new name walks the whole chain, comparing the bytes of those of its own hash as it goes, each
// sixteen bytes counting as a step. Stops counting past `limit`.
uint64_t CountZipNameComparisons(const std::vector<std::string>& names, uint64_t limit);

}  // namespace kwb
