#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

class KWBBigBuffer;

namespace KWBZipUtils {

// One gzip stream of `data`, at the best compression. Fails only for want of memory.
std::string CompressBuffer(std::string_view data);

// Appends what a gzip stream holds to `out`, and ignores the bytes after its end. Returns 0, or a negative zlib code
// for a stream that is empty, damaged, truncated or holds more than `maxSize` bytes; `out` may then hold a part of the
// data. The buffer's own KWBAppExcep passes through.
int UncompressToBuffer(KWBBigBuffer& out, std::string_view gzip, size_t maxSize = SIZE_MAX);

}  // namespace KWBZipUtils
}  // namespace kwb
