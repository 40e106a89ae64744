#pragma once

#include <limits>
#include <string>
#include <utility>

#include "tests/e2e/support/host.hpp"
#include "tests/e2e/support/memory_stream.hpp"

namespace test {

// A message over bytes in memory, which passes for its handle.
class Mail {
public:
    Mail(ZSDKMain* engine, std::string bytes, size_t maxChunk = std::numeric_limits<size_t>::max())
        : stream_(std::move(bytes), maxChunk), handle_(ZSDKMain_CreateMessage(engine)) {
        ZSDKMessage_SetStream(handle_, stream_);
    }

    operator ZSDKMessage*() const { return handle_; }

    Envelope GetEnvelope() const { return Envelope(ZSDKMessage_GetEnvelope(handle_)); }
    // Closes the handle. The bytes stay.
    void Close() { handle_.Reset(); }

private:
    const MemoryStream stream_;
    Message handle_;
};

// The message is closed by the time that the result is read. NULL on failure.
inline Class Classify(ZSDKMain* engine, std::string bytes) {
    return Class(ZSDKMain_ClassifyMessage(engine, Mail(engine, std::move(bytes)), 0));
}

inline std::string RefId(ZSDKClass* result) { return result ? Take(ZSDKClass_GetRefId(result)) : kNull; }

inline std::string SignatureOf(ZSDKMain* engine, ZSDKMessage* message) {
    const Signature signature(ZSDKMain_ParseMessage(engine, message));
    return signature ? Take(ZSDKSignature_GetSignature(signature)) : kNull;
}

}  // namespace test
