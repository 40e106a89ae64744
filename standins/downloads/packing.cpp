#include "standins/downloads/packing.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <stdexcept>

namespace standin {

std::string Gzip(std::string_view content) {
    constexpr int kGzipWindow = MAX_WBITS + 16;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY)) {
        throw std::runtime_error("cannot start zlib");
    }
    std::string packed(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

std::string Scramble(std::string content, std::string_view key) {
    for (size_t i = 0; i < content.size(); ++i) content[i] ^= key[i % key.size()];
    return content;
}

}  // namespace standin
