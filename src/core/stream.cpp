/*
 * Adapts the host's stream callbacks to IStream and reads whole streams into memory. A callback is
 * checked for null before it is called, and the count of a read is checked before a caller can use
 * it.
 */
#include "core/stream.hpp"

#include <algorithm>

#include "kwb/base/format.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

template <class Callback>
Callback Required(Callback callback) {
    if (!callback) throw CLogicError(kErrorInvalidArgument, "Message Stream not initialized");
    return callback;
}

}  // namespace

void ZSDKStreamImpl::Seek(int32_t position) { Required(seekCallback)(context, position); }

int32_t ZSDKStreamImpl::GetSize() { return Required(sizeCallback)(context); }

size_t ZSDKStreamImpl::Read(std::span<char> buffer) {
    // The callback takes an int32_t, so a 3 GiB buffer is offered as 2,147,483,647 bytes and
    // filled only in part.
    const auto capacity = static_cast<int32_t>(std::min<size_t>(buffer.size(), INT32_MAX));
    // Hosts disagree on what the callback returns, so only the count tells. One that fails without setting it reads 0.
    int32_t count = 0;
    Required(readCallback)(context, buffer.data(), capacity, &count);
    // Callers build a view from this count: 5000 for a 4096-byte chunk would make them read past
    // their buffer.
    if (count < 0 || count > capacity) {
        throw CGeneralError(kErrorGeneral, kwb::FormatString("Stream read reported %d bytes of %d", count, capacity));
    }
    return count;
}

std::string ReadWholeStream(IStream& stream) {
    std::string bytes;
    stream.Seek(0);
    ReadToEnd(stream, [&](std::string_view chunk) { bytes += chunk; });
    return bytes;
}

}  // namespace VORNSDK
