#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/object.hpp"

namespace VORNSDK {

// The bytes of a message or an object, which stay with the host. One operation uses a stream at a time.
class IStream : public ZSDKStream {
public:
    virtual void Seek(int32_t position) = 0;
    virtual int32_t GetSize() = 0;

    // The number of bytes put into `buffer`. It may be short at any time; only 0 means the end.
    virtual size_t Read(std::span<char> buffer) = 0;
};

// A stream made of the host's callbacks. A call whose callback is missing throws CLogicError.
class ZSDKStreamImpl : public IStream {
public:
    using SeekCallback = int32_t (*)(void* context, int32_t position);
    using SizeCallback = int32_t (*)(void* context);
    using ReadCallback = int32_t (*)(void* context, void* buffer, int32_t capacity, int32_t* bytesRead);

    void Seek(int32_t position) override;
    int32_t GetSize() override;

    // Throws CGeneralError when the host reports a count that cannot be.
    size_t Read(std::span<char> buffer) override;

    void* context = nullptr;
    SeekCallback seekCallback = nullptr;
    SizeCallback sizeCallback = nullptr;
    ReadCallback readCallback = nullptr;
};

inline constexpr size_t kStreamChunkSize = 4096;

// Hands `consume` each chunk, as the host delivers it, from the current position to the end.
template <class Consume>
void ReadToEnd(IStream& stream, Consume consume) {
    char buffer[kStreamChunkSize];
    while (const size_t count = stream.Read(buffer)) consume(std::string_view(buffer, count));
}

// Rewinds and reads everything.
std::string ReadWholeStream(IStream& stream);

}  // namespace VORNSDK
