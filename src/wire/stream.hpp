#pragma once

#include <cstddef>

namespace VORNSDK {

// The bytes under every protocol object. Reading consumes; nothing rewinds. One thread at a time.
class QVStream {
public:
    virtual ~QVStream() = default;

    // Moves up to `count` bytes and returns how many. A null buffer skips them.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Returns the number of bytes taken.
    virtual size_t Write(const void* data, size_t count) = 0;
    // What Read can still deliver. A length that a peer announces is checked against it before memory is spent.
    virtual size_t UnreadCount() const = 0;
};

// Read and Write either complete or raise reqio_exception; a half-read object is to be discarded.
class IReadableObject {
public:
    virtual ~IReadableObject() = default;
    virtual void Read(QVStream& stream) = 0;
};

class IWriteableObject {
public:
    virtual ~IWriteableObject() = default;
    virtual void Write(QVStream& stream) const = 0;
};

}  // namespace VORNSDK
