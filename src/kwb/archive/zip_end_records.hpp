#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kwb {

// How far from the end of an archive its end record may be: the longest comment, the record and a zip64 locator.
inline constexpr size_t kZipTailSize = 65536 + 22 + 20;

// The offsets of the end-record signatures in an archive's tail, apart from the one that counts. That is the last to
// point at a directory (those of zips stored inside the archive do not), or else the last of all.
std::vector<size_t> FindRivalEndRecords(std::string_view archive);

}  // namespace kwb
