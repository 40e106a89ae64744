/*
 * Wraps zlib and bzip2 behind one streaming interface, chosen by an entry's method number. Each
 * call lends the caller's buffers to the library, then moves the caller's input, output and room
 * on by what the library used, so an entry can pass through in pieces of any size. The library's
 * state lives in the decoder between calls, so one decoder serves one stream.
 */
#include "kwb/archive/zip_decoders.hpp"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "kwb/archive/zip_entry_data.hpp"
#include "kwb/archive/zip_format.hpp"
#include "kwb/base/exceptions.hpp"

namespace kwb {
namespace {

// Neither library takes more than 4 GiB a call.
constexpr size_t kMostPerCall = std::numeric_limits<unsigned int>::max();

class Inflater final : public ZipDecoder {
public:
    Inflater() {
        // Negative window bits mean raw deflate, with no zlib header or checksum, so a wrong
        // checksum of the content goes unnoticed here.
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw KWBExcep("out of memory");
    }
    ~Inflater() override { inflateEnd(&stream_); }

    bool Decode(std::string_view& input, char*& output, size_t& room) override {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream_.avail_in = static_cast<uInt>(std::min(input.size(), kMostPerCall));
        stream_.next_out = reinterpret_cast<Bytef*>(output);
        stream_.avail_out = static_cast<uInt>(std::min(room, kMostPerCall));
        const uInt offered = stream_.avail_out;
        const int code = inflate(&stream_, Z_NO_FLUSH);
        input.remove_prefix(reinterpret_cast<const char*>(stream_.next_in) - input.data());
        // Counted from the capped offer, not from `room`: with 100 bytes offered and 30 left over,
        // both move by 70.
        output += offered - stream_.avail_out;
        room -= offered - stream_.avail_out;
        // Z_BUF_ERROR only says that no progress was possible, as with empty input or no room; the
        // stream can go on with more of either.
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            throw KWBExcep("zlib error: compressed data is damaged");
        }
        return code == Z_STREAM_END;
    }

private:
    // Zeroed, so that zlib takes its default allocators. Its state points back to this struct,
    // which must therefore stay where it is.
    z_stream stream_{};
};

class Bunzipper final : public ZipDecoder {
public:
    Bunzipper() {
        if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) throw KWBExcep("out of memory");
    }
    ~Bunzipper() override { BZ2_bzDecompressEnd(&stream_); }

    bool Decode(std::string_view& input, char*& output, size_t& room) override {
        stream_.next_in = const_cast<char*>(input.data());
        stream_.avail_in = static_cast<unsigned int>(std::min(input.size(), kMostPerCall));
        stream_.next_out = output;
        stream_.avail_out = static_cast<unsigned int>(std::min(room, kMostPerCall));
        const unsigned int offered = stream_.avail_out;
        const int code = BZ2_bzDecompress(&stream_);
        input.remove_prefix(stream_.next_in - input.data());
        output += offered - stream_.avail_out;
        room -= offered - stream_.avail_out;
        // Lack of input or room gives BZ_OK here. A call after the stream's end gives a sequence
        // error, and so throws.
        if (code != BZ_OK && code != BZ_STREAM_END) throw KWBExcep("bzip2 error: compressed data is damaged");
        return code == BZ_STREAM_END;
    }

    // A run of a few bits stands for up to a whole block of symbols, and the block is checked once all are decoded.
    uint64_t CostOfFailure() const override { return ZipDataBudget::kDamagedBzip2Cost; }

private:
    bz_stream stream_{};
};

}  // namespace

std::unique_ptr<ZipDecoder> MakeZipDecoder(uint16_t method) {
    if (method == zip::kDeflated) return std::make_unique<Inflater>();
    if (method == zip::kBzip2) return std::make_unique<Bunzipper>();
    // Stored entries end up here too, so null alone does not mean an unreadable method.
    return nullptr;
}

}  // namespace kwb
