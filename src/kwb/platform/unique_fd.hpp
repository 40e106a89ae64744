#pragma once

#include <utility>

namespace kwb {

// Owns a file descriptor. Closing it leaves errno alone, so an error can still be reported after the clean-up.
class CHandle {
public:
    CHandle() = default;
    explicit CHandle(int descriptor) : descriptor_(descriptor) {}
    CHandle(CHandle&& other) noexcept : descriptor_(other.Detach()) {}
    CHandle& operator=(CHandle&& other) noexcept {
        Attach(other.Detach());
        return *this;
    }
    ~CHandle() { Close(); }

    // Closes the descriptor held so far. A negative one means none.
    void Attach(int descriptor) noexcept;
    [[nodiscard]] int Detach() noexcept { return std::exchange(descriptor_, kNone); }
    void Close() noexcept { Attach(kNone); }

    int Get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }

private:
    static constexpr int kNone = -1;

    int descriptor_ = kNone;
};

// A close-on-exec copy of `descriptor`, for a library that closes what it is given. Both share one file position.
// Empty when it fails, with errno set.
CHandle DuplicateHandle(int descriptor);

}  // namespace kwb
