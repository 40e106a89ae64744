/*
 * Converts between protocol bytes and integers, counts or blocks, on top of any QVStream. Signed
 * forms cast to and from the unsigned ones, and those go through one big-endian template for each
 * direction. Blocks put a 32-bit length before raw bytes, and every length read is held against
 * the unread bytes before a string is allocated for it.
 */
#include "wire/primitives.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "wire/reply_stream.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {

namespace {

// Collects in 32 bits, so wider types would lose their upper bytes. The bytes 0x12 0x34 give 0x12,
// then 0x12 << 8 | 0x34 = 0x1234.
template <typename Unsigned>
Unsigned ReadBigEndian(QVStream& stream) {
    std::array<uint8_t, sizeof(Unsigned)> bytes;
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) ThrowTransferFailed(reqio_exception::kShortInteger);
    uint32_t value = 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    return static_cast<Unsigned>(value);
}

template <typename Unsigned>
void WriteBigEndian(QVStream& stream, Unsigned value) {
    std::array<uint8_t, sizeof(Unsigned)> bytes;
    // The shift counts down to 0: for a 16-bit 0x1234 it is 8, then 0, giving 0x12 and 0x34 on any
    // host byte order.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> 8 * (bytes.size() - 1 - i));
    if (stream.Write(bytes.data(), bytes.size()) != bytes.size()) ThrowTransferFailed(reqio_exception::kShortInteger);
}

}  // namespace

int8_t ReadNetChar(QVStream& stream) { return static_cast<int8_t>(ReadNetByte(stream)); }
uint8_t ReadNetByte(QVStream& stream) { return ReadBigEndian<uint8_t>(stream); }
int16_t ReadNetInt16(QVStream& stream) { return static_cast<int16_t>(ReadNetUInt16(stream)); }
uint16_t ReadNetUInt16(QVStream& stream) { return ReadBigEndian<uint16_t>(stream); }
int32_t ReadNetInt32(QVStream& stream) { return static_cast<int32_t>(ReadNetUInt32(stream)); }
uint32_t ReadNetUInt32(QVStream& stream) { return ReadBigEndian<uint32_t>(stream); }

void WriteNetChar(QVStream& stream, int8_t value) { WriteNetByte(stream, static_cast<uint8_t>(value)); }
void WriteNetByte(QVStream& stream, uint8_t value) { WriteBigEndian(stream, value); }
void WriteNetUInt16(QVStream& stream, uint16_t value) { WriteBigEndian(stream, value); }
void WriteNetInt32(QVStream& stream, int32_t value) { WriteNetUInt32(stream, static_cast<uint32_t>(value)); }
void WriteNetUInt32(QVStream& stream, uint32_t value) { WriteBigEndian(stream, value); }

uint16_t WriteItemCount(QVStream& stream, size_t count) {
    // Clamped, not wrapped: 70000 items are announced as 65535, where a bare cast would announce
    // 4464.
    const auto written = static_cast<uint16_t>(std::min<size_t>(count, std::numeric_limits<uint16_t>::max()));
    WriteNetUInt16(stream, written);
    return written;
}

std::string ReadRawBytes(QVStream& stream, size_t count) {
    if (const size_t unread = stream.UnreadCount(); count > unread) {
        // Uses up the rest, as a short read would, so the stream ends in the same state whichever
        // check fails.
        stream.Read(nullptr, unread);
        ThrowTransferFailed();
    }
    std::string bytes(count, '\0');
    if (stream.Read(bytes.data(), count) != count) ThrowTransferFailed();
    return bytes;
}

void WriteRawBytes(QVStream& stream, std::string_view bytes) {
    // An empty view may have a null data pointer, so it never reaches the stream.
    if (!bytes.empty() && stream.Write(bytes.data(), bytes.size()) != bytes.size()) ThrowTransferFailed();
}

// A failure within the length carries kShortInteger as its value, one within the block carries 0.
std::string ReadLengthPrefixedBlock(QVStream& stream) { return ReadRawBytes(stream, ReadNetUInt32(stream)); }

HeldBytes ReadHeldBlock(QVStream& stream) {
    const uint32_t size = ReadNetUInt32(stream);
    // Without an owner nobody vouches for how long the bytes live, so such a reply is copied like
    // any other stream.
    if (auto* const reply = dynamic_cast<CReplyStream*>(&stream); reply != nullptr && reply->Owner() != nullptr) {
        return {.owner = reply->Owner(), .bytes = reply->ReadView(size)};
    }
    auto copy = std::make_shared<const std::string>(ReadRawBytes(stream, size));
    // The view points into the string that the owner holds, so the string must stay where it is;
    // moving a short one would leave the view dangling.
    return {.owner = copy, .bytes = *copy};
}

void WriteLengthPrefixedBlock(QVStream& stream, std::string_view bytes) {
    // Checked before the length goes out, so an oversized block leaves the stream untouched.
    // Unlike a list count, it is refused and not cut.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) ThrowTransferFailed();
    WriteNetUInt32(stream, static_cast<uint32_t>(bytes.size()));
    WriteRawBytes(stream, bytes);
}

}  // namespace VORNSDK
