/*
 * Reads and writes texts as a length followed by rotated bytes, using the integer and raw-byte
 * functions of the primitives. Writers first cut the text to what its length field can express and
 * then send exactly that part, so length and bytes agree. Encoded strings add a flag byte that
 * decides whether the bytes are rotated or sent as they are.
 */
#include "wire/resolver_string.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "wire/primitives.hpp"

namespace VORNSDK {

namespace {

constexpr int kRotation = 3;
constexpr size_t kMaxLength16 = std::numeric_limits<uint16_t>::max();
constexpr size_t kMaxLength32 = std::numeric_limits<uint32_t>::max();
constexpr size_t kTransformChunk = 1024;

// The rotation needs an unsigned type, hence the casts. 'a' is 0x61 and travels as 0x0B; FromWire
// turns it back.
char ToWire(char c) { return static_cast<char>(std::rotl(static_cast<uint8_t>(c), kRotation)); }
char FromWire(char c) { return static_cast<char>(std::rotr(static_cast<uint8_t>(c), kRotation)); }

std::string ReadTransformed(QVStream& stream, size_t length) {
    std::string text = ReadRawBytes(stream, length);
    std::transform(text.begin(), text.end(), text.begin(), FromWire);
    return text;
}

void WriteTransformed(QVStream& stream, std::string_view text) {
    // A buffer on the stack leaves the caller's text unchanged and spares a full copy. 2500 bytes
    // go out as 1024, 1024 and 452.
    std::array<char, kTransformChunk> chunk;
    for (size_t offset = 0; offset < text.size(); offset += chunk.size()) {
        const std::string_view piece = text.substr(offset, chunk.size());
        std::transform(piece.begin(), piece.end(), chunk.begin(), ToWire);
        WriteRawBytes(stream, {chunk.data(), piece.size()});
    }
}

// Returns the part of the text that the written length covers.
std::string_view WriteLength16(QVStream& stream, std::string_view text) {
    return text.substr(0, WriteItemCount(stream, text.size()));
}

}  // namespace

std::string ReadString16(QVStream& stream) { return ReadTransformed(stream, ReadNetUInt16(stream)); }

void WriteString16(QVStream& stream, std::string_view text) { WriteTransformed(stream, WriteLength16(stream, text)); }

void WriteLines16(QVStream& stream, std::string_view lines) {
    if (lines.size() > kMaxLength16) {
        // The search starts at index 65534, the last at which a line feed still fits in 65535
        // bytes. If there is none, an empty text is sent.
        const size_t lastLineFeed = lines.rfind('\n', kMaxLength16 - 1);
        lines = lines.substr(0, lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1);
    }
    WriteString16(stream, lines);
}

std::string ReadString32(QVStream& stream) { return ReadTransformed(stream, ReadNetUInt32(stream)); }

void WriteString32(QVStream& stream, std::string_view text) {
    text = text.substr(0, kMaxLength32);
    WriteNetUInt32(stream, static_cast<uint32_t>(text.size()));
    WriteTransformed(stream, text);
}

// On the wire come the length, the flag, for a non-empty hash the length of the hashed value, and
// then the bytes. The first length counts those bytes alone.
CResolverEncodedString ReadEncodedString(QVStream& stream) {
    CResolverEncodedString value;
    const uint16_t length = ReadNetUInt16(stream);
    value.hashed = ReadNetByte(stream) != 0;
    // An empty value ends after its flag, hashed or not; reading on would take bytes of the next
    // field.
    if (length == 0) return value;
    if (value.hashed) value.valueLength = ReadNetUInt16(stream);
    // A hash is binary and was not rotated, so it must not be rotated back.
    value.text = value.hashed ? ReadRawBytes(stream, length) : ReadTransformed(stream, length);
    return value;
}

void WriteOpenString(QVStream& stream, std::string_view text) {
    text = WriteLength16(stream, text);
    WriteNetByte(stream, 0);
    WriteTransformed(stream, text);
}

void WriteHashedString(QVStream& stream, std::string_view hash, uint16_t valueLength) {
    hash = WriteLength16(stream, hash);
    WriteNetByte(stream, 1);
    // Matches the early return in ReadEncodedString: for an empty hash, `valueLength` is not sent.
    if (hash.empty()) return;
    WriteNetUInt16(stream, valueLength);
    WriteRawBytes(stream, hash);
}

}  // namespace VORNSDK
