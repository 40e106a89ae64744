/*
 * Converts nine big-endian tables, read through zlib, into the layout of the data file. Each table
 * begins with a count and an element width; both kinds of table are charged against one shared
 * size budget and then copied in pieces, so no table is ever held whole in memory. The stream is
 * only read forwards, so the tables must be taken in their order, of which the third alone holds
 * bytes.
 */
#include "rules/scanner/compress.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "kwb/platform/unique_fd.hpp"
#include "kwb/threads/cancellation.hpp"
#include "rules/common/loading.hpp"

namespace VORNSDK::rules::ragel {
namespace {

constexpr int kTableCount = 9;
constexpr int kKeysTable = 2;
constexpr size_t kPieceSize = 4000;  // a multiple of every element width

// Takes one to four bytes, widening each without its sign: 00 00 01 02 gives 258 and a lone FF
// gives 255.
uint32_t BigEndian(std::string_view bytes) {
    uint32_t value = 0;
    for (const char byte : bytes) value = value << 8 | static_cast<uint8_t>(byte);
    return value;
}

const char* StepOfWidth(uint32_t width) {
    switch (width) {
        case 1:
            return "DumpChars";
        case 2:
            return "DumpShort";
        case 4:
            return "DumpInt";
        default:
            throw std::runtime_error("CCompress::DumpTables() - unknown element width");
    }
}

}  // namespace

void CCompress::Closer::operator()(gzFile_s* file) const { gzclose(file); }

// zlib closes the descriptor that it reads from.
CCompress::CCompress(int descriptor) {
    kwb::CHandle copy = kwb::DuplicateHandle(descriptor);
    if (copy) file_.reset(gzdopen(copy.Get(), "rb"));
    // When gzdopen fails it leaves the duplicate open, and `copy` still owns it as the exception
    // unwinds. Past this check the stream will close it, so `copy` has to let go.
    if (!file_) throw std::runtime_error("CCompress::CCompress() - gzdopen failed - not enough memory");
    (void)copy.Detach();
}

void CCompress::DumpTables(kwb::CFile& out) {
    for (int table = 0; table < kTableCount; ++table) {
        if (table == kKeysTable) {
            DumpCharTable(out);
        } else {
            DumpNumberTable(out);
        }
    }
}

CCompress::Shape CCompress::ReadShape() {
    const std::string_view bytes = ReadPiece(8, "DumpTables");
    return {.count = BigEndian(bytes.substr(0, 4)), .width = BigEndian(bytes.substr(4))};
}

void CCompress::Admit(uint64_t expandedSize) {
    // The subtraction cannot wrap, since `expandedSize_` never passes the ceiling, whereas a sum
    // with a huge `expandedSize` could.
    if (expandedSize > kMaxRuleDataSize - expandedSize_) throw TablesTooLarge();
    expandedSize_ += expandedSize;
}

void CCompress::DumpNumberTable(kwb::CFile& out) {
    const auto [count, width] = ReadShape();
    // Numbers are written as 32 bits whatever their width here: 1,000 elements of one byte are
    // charged as 4,000 bytes.
    Admit(uint64_t{count} * sizeof(int32_t));
    out.Write(count);
    // An empty table is just its count, so its width is not looked at.
    if (count == 0) return;
    const char* step = StepOfWidth(width);
    for (size_t remaining = size_t{count} * width; remaining > 0;) {
        const std::string_view piece = ReadPiece(remaining, step);
        // No element straddles two pieces: 3,000 elements of two bytes come as 4,000 and then
        // 2,000 bytes.
        for (size_t at = 0; at < piece.size(); at += width) out.Write(BigEndian(piece.substr(at, width)));
        remaining -= piece.size();
    }
}

void CCompress::DumpCharTable(kwb::CFile& out) {
    const auto [count, width] = ReadShape();
    Admit(uint64_t{count} * width);
    const uint32_t size = count * width;
    out.Write(size);
    for (size_t remaining = size; remaining > 0;) {
        const std::string_view piece = ReadPiece(remaining, "DumpCharTable");
        out.Write(piece);
        remaining -= piece.size();
    }
    // Never empty: 6 bytes are followed by 2 and 8 bytes by 4, which the reader skips by the same
    // formula.
    out.Write(std::string(PaddingAfter(size), '\xFF'));
}

std::string_view CCompress::ReadPiece(size_t remaining, const char* step) {
    kwb::CancellationPoint();
    piece_.resize(std::min(remaining, kPieceSize));
    const int got = gzread(file_.get(), piece_.data(), static_cast<unsigned>(piece_.size()));
    if (got < 0) throw std::runtime_error("gzread failed");
    // zlib gives fewer bytes than asked only when the data ends, so the table is cut short.
    if (got < std::ssize(piece_))
        throw std::runtime_error(std::string("CCompress::") + step + "() - UnCompress failed");
    return piece_;
}

}  // namespace VORNSDK::rules::ragel
