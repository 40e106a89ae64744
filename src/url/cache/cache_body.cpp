/*
 * Compresses text into a file as a gzip stream and reads such a stream back, with the ten header
 * bytes XORed on the way. The writer does its work in Compress, which sends the output to the file
 * piece by piece; a family goes through Deflate and is closed by EndFamily, and DeflateEnd must
 * come last. InflateCacheBody starts where the file stands, so its caller has to read whatever
 * precedes the body first.
 */
#include "url/cache/cache_body.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <limits>
#include <span>

#include "kwb/base/format.hpp"
#include "kwb/base/scopes.hpp"
#include "url/cache/cache_exception.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kPieceSize = 65536;
constexpr int kGzipWindowBits = 31;
constexpr int kMemoryLevel = 8;
constexpr size_t kGzipHeaderSize = 10;
constexpr char kHeaderMask = 0x5A;
constexpr size_t kMostInputAtOnce = std::numeric_limits<uInt>::max();

// Puts the mask on, or takes it off, whatever of the header lies in a piece that begins at `offset`.
void ToggleMask(std::span<char> piece, size_t offset) {
    // XOR undoes itself, so one function serves both ways. A piece of 20 bytes at offset 4 has its
    // first 6 changed, and a piece from offset 10 on stays as it is.
    for (size_t i = 0; i < piece.size() && offset + i < kGzipHeaderSize; ++i) piece[i] ^= kHeaderMask;
}

void SetInput(z_stream& stream, std::string_view bytes) {
    stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
}

void SetOutput(z_stream& stream, std::string& piece) {
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = static_cast<uInt>(piece.size());
}

}  // namespace

CacheBodyWriter::CacheBodyWriter(kwb::CFile& file)
    : file_(file), stream_(std::make_unique<z_stream>()), piece_(kPieceSize, '\0') {
    if (deflateInit2(stream_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw CWebSecCacheException(CacheError::Deflate, "CWebSecCache::Deflate: failed to init deflate");
    }
}

// This only frees memory. A stream left without DeflateEnd has no end, and InflateCacheBody
// reports it as a failure.
CacheBodyWriter::~CacheBodyWriter() { deflateEnd(stream_.get()); }

// zlib gives the same bytes however its input is divided between the calls that do not flush.
void CacheBodyWriter::Deflate(std::string_view piece) {
    // It counts the bytes that it is given in 32 bits.
    for (; piece.size() > kMostInputAtOnce; piece.remove_prefix(kMostInputAtOnce)) {
        Compress(piece.substr(0, kMostInputAtOnce), Z_NO_FLUSH, "CWebSecCache::Save");
    }
    Compress(piece, Z_NO_FLUSH, "CWebSecCache::Save");
}

void CacheBodyWriter::EndFamily() { Compress({}, Z_SYNC_FLUSH, "CWebSecCache::Save"); }

void CacheBodyWriter::DeflateEnd() { Compress({}, Z_FINISH, "CWebSecCache::DeflateEnd"); }

void CacheBodyWriter::Compress(std::string_view text, int flush, const char* caller) {
    SetInput(*stream_, text);
    // A full output buffer means that deflate may hold more, so it is called again with the same
    // flush until it leaves room.
    do {
        const size_t offset = stream_->total_out;
        SetOutput(*stream_, piece_);
        // Z_BUF_ERROR is let through: zlib returns it when a call has nothing to do, as with an
        // empty piece or a repeated flush.
        if (const int result = deflate(stream_.get(), flush); result == Z_STREAM_ERROR) {
            throw CWebSecCacheException(CacheError::Deflate,
                                        kwb::FormatString("%s: deflate failed, Error %d", caller, result));
        }
        const size_t size = piece_.size() - stream_->avail_out;
        ToggleMask({piece_.data(), size}, offset);
        file_.Write(std::string_view(piece_.data(), size));
    } while (stream_->avail_out == 0);
}

void InflateCacheBody(kwb::CFile& file, GzipHeader header, const std::function<void(std::string_view)>& sink) {
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
        throw CWebSecCacheException(CacheError::Inflate, "CWebSecCache::Inflate: zlib library failed to init inflate");
    }
    const kwb::CScopeExit end([&] { inflateEnd(&stream); });

    std::string input(kPieceSize, '\0'), output(kPieceSize, '\0');
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.avail_in == 0) {
            const size_t size = file.ReadSome(input);
            // The input is refilled only when it is used up, so total_in is then the place of the
            // new bytes in the body.
            if (header == GzipHeader::Masked) ToggleMask({input.data(), size}, stream.total_in);
            SetInput(stream, {input.data(), size});
        }
        SetOutput(stream, output);
        // At the end of the file inflate gets no input, returns Z_BUF_ERROR once it can do no
        // more, and so ends the loop as a failure.
        result = inflate(&stream, Z_NO_FLUSH);
        sink({output.data(), output.size() - stream.avail_out});
    }
    if (result != Z_STREAM_END) {
        throw CWebSecCacheException(CacheError::Inflate,
                                    kwb::FormatString("CWebSecCache::Inflate: inflate failed, Error %d", result));
    }
}

}  // namespace VORNSDK
