/*
 * Packs a buffer into a gzip stream and unpacks one into a big buffer, both by calling zlib in a
 * loop. The stream's own totals tell how far input and output have come, so each round works out
 * its pointers afresh from them.
 */
#include "kwb/archive/gzip.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/big_buffer.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb::KWBZipUtils {
namespace {

// Adding 16 to the window bits makes zlib use gzip's header and trailer in place of its own.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr int kMemoryLevel = 8;
constexpr size_t kInflateChunk = 64 * 1024;

// Ends a stream that was initialised.
using StreamGuard = std::unique_ptr<z_stream, int (*)(z_stream*)>;

// zlib counts in 32 bits.
uInt Portion(size_t size) { return static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max())); }

// Called before each zlib call: input beyond what 32 bits can count is offered in later rounds,
// from where total_in stands.
void OfferRest(z_stream& stream, std::string_view input) {
    stream.next_in = reinterpret_cast<const Bytef*>(input.data()) + stream.total_in;
    stream.avail_in = Portion(input.size() - stream.total_in);
}

int TraceFailure(const char* what, int code) {
    KwbTrace("KWBZipUtils::uncompress_buffer %s %d", what, code);
    return code;
}

// Only leaves a trace: the exception goes on to the caller, and the code is not returned.
void WriteTraced(KWBBigBuffer& out, std::string_view bytes) {
    try {
        out.Write(bytes);
    } catch (const KWBAppExcep&) {
        TraceFailure("error KWBBigBuffer Write", Z_MEM_ERROR);
        throw;
    }
}

}  // namespace

std::string CompressBuffer(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    // Set up only after a successful start, so that every later return or throw ends the stream.
    const StreamGuard guard(&stream, deflateEnd);

    // Unlike compressBound(), this leaves room for gzip's header and trailer.
    std::string gzip(deflateBound(&stream, data.size()), '\0');
    for (int result = Z_OK; result != Z_STREAM_END;) {
        OfferRest(stream, data);
        stream.next_out = reinterpret_cast<Bytef*>(gzip.data()) + stream.total_out;
        stream.avail_out = Portion(gzip.size() - stream.total_out);
        // Z_FINISH may be given only when the portion offered reaches the end of the data. Empty
        // data meets this at once and still gives a valid stream.
        result = deflate(&stream, stream.total_in + stream.avail_in == data.size() ? Z_FINISH : Z_NO_FLUSH);
        if (result < 0) throw std::bad_alloc();
    }
    gzip.resize(stream.total_out);
    return gzip;
}

int UncompressToBuffer(KWBBigBuffer& out, std::string_view gzip, size_t maxSize) {
    if (gzip.empty()) return TraceFailure("empty buffer", Z_DATA_ERROR);

    z_stream stream{};
    if (const int result = inflateInit2(&stream, kGzipWindowBits); result != Z_OK) {
        return TraceFailure("error inflateInit2", result);
    }
    const StreamGuard guard(&stream, inflateEnd);

    const auto chunk = std::make_unique_for_overwrite<char[]>(kInflateChunk);
    while (true) {
        CancellationPoint();
        OfferRest(stream, gzip);
        stream.next_out = reinterpret_cast<Bytef*>(chunk.get());
        // The whole chunk is free again in each round, so a call that makes no progress lacks
        // input and not room.
        stream.avail_out = kInflateChunk;

        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR) return Z_DATA_ERROR;  // The input ended before the stream.
        if (result != Z_OK && result != Z_STREAM_END) {
            // Z_NEED_DICT is positive, so whatever is not a want of memory becomes Z_DATA_ERROR to
            // keep the result negative.
            return TraceFailure("error inflate", result == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR);
        }
        // Checked before the write, so `out` never gets more than `maxSize` bytes from here. With
        // a limit of 100000, a full first chunk of 65536 is written, and a second that brings the
        // total to 131072 is refused whole.
        if (stream.total_out > maxSize) return TraceFailure("error too large", Z_MEM_ERROR);
        WriteTraced(out, {chunk.get(), kInflateChunk - stream.avail_out});
        if (result == Z_STREAM_END) return Z_OK;
    }
}

}  // namespace kwb::KWBZipUtils
