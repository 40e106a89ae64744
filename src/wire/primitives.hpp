#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wire/stream.hpp"

// Big-endian integers and raw bytes. Every function raises reqio_exception kTransferFailed when the stream falls
// short; what a failed read consumed stays consumed.
namespace VORNSDK {

int8_t ReadNetChar(QVStream& stream);
uint8_t ReadNetByte(QVStream& stream);
int16_t ReadNetInt16(QVStream& stream);
uint16_t ReadNetUInt16(QVStream& stream);
int32_t ReadNetInt32(QVStream& stream);
uint32_t ReadNetUInt32(QVStream& stream);

void WriteNetChar(QVStream& stream, int8_t value);
void WriteNetByte(QVStream& stream, uint8_t value);
void WriteNetUInt16(QVStream& stream, uint16_t value);
void WriteNetInt32(QVStream& stream, int32_t value);
void WriteNetUInt32(QVStream& stream, uint32_t value);

// Writes the 16-bit count of a list and returns it: the caller writes that many items, 65535 at most.
uint16_t WriteItemCount(QVStream& stream, size_t count);

// A 16-bit count, then the items. Memory grows with the items that are there, not with the count announced.
template <class ReadItem>
auto ReadList16(QVStream& stream, ReadItem readItem) {
    std::vector<decltype(readItem(stream))> items;
    for (uint16_t left = ReadNetUInt16(stream); left > 0; --left) items.push_back(readItem(stream));
    return items;
}

// Items beyond the first 65535 stay behind.
template <class Items, class WriteItem>
void WriteList16(QVStream& stream, const Items& items, WriteItem writeItem) {
    const size_t count = WriteItemCount(stream, items.size());
    for (size_t index = 0; index < count; ++index) writeItem(stream, items[index]);
}

// Exactly these bytes, with no length before them. Reading allocates nothing unless the stream holds `count` bytes.
std::string ReadRawBytes(QVStream& stream, size_t count);
void WriteRawBytes(QVStream& stream, std::string_view bytes);

// A 32-bit length, then the bytes as they are.
std::string ReadLengthPrefixedBlock(QVStream& stream);
void WriteLengthPrefixedBlock(QVStream& stream, std::string_view bytes);

// Bytes that stay valid for as long as `owner` lives.
struct HeldBytes {
    std::shared_ptr<const void> owner;
    std::string_view bytes;
};

// The same block, left in place when the stream is a response that has an owner and copied out of any other.
HeldBytes ReadHeldBlock(QVStream& stream);

}  // namespace VORNSDK
