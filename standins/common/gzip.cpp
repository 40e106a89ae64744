#include "standins/common/gzip.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <stdexcept>

namespace standin {

std::string Gzip(std::string_view bytes) {
    constexpr int kGzipWindowBits = 31;
    constexpr int kMemoryLevel = 8;
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string packed(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);  // cannot fall short of room: that is what deflateBound promises
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

}  // namespace standin
