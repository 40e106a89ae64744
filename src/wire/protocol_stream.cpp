/*
 * Keeps a message in one string that grows at the end while a read offset advances through it. The
 * offset never passes the size, so the unread count cannot underflow.
 */
#include "wire/protocol_stream.hpp"

#include <algorithm>
#include <utility>

#include "wire/reqio_exception.hpp"

namespace VORNSDK {

namespace {

// Nearly every request fits, so building one costs a single allocation.
constexpr size_t kInitialCapacity = 1024;

}  // namespace

CProtocolStream::CProtocolStream(std::string bytes) : bytes_(std::move(bytes)) {}

size_t CProtocolStream::Read(void* buffer, size_t count) {
    const size_t moved = std::min(count, UnreadCount());
    if (buffer != nullptr) bytes_.copy(static_cast<char*>(buffer), moved, readOffset_);
    readOffset_ += moved;
    return moved;
}

size_t CProtocolStream::Write(const void* data, size_t count) {
    // Reserves on the first write alone; a first block of 5000 bytes gets room for 5000, a small
    // one for 1024.
    if (bytes_.empty()) bytes_.reserve(std::max(count, kInitialCapacity));
    bytes_.append(static_cast<const char*>(data), count);
    return count;
}

void CProtocolStream::ReadExact(void* buffer, size_t count) {
    // The bytes that were left are consumed even when this throws.
    if (Read(buffer, count) != count) throw reqio_exception(reqio_exception::kMalformed, "Read from stream failed");
}

}  // namespace VORNSDK
