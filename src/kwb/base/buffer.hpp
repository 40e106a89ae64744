#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kwb {

// A queue of bytes: written at the back, consumed from the front. One that is drained as fast as it is filled does not
// grow. Bytes that are never consumed piecemeal need no more than a std::string.
class KWBBufferEx {
public:
    // The unread bytes; valid until the next Append or Reserve.
    std::string_view View() const { return std::string_view(bytes_).substr(start_); }
    size_t Length() const { return bytes_.size() - start_; }
    bool Empty() const { return Length() == 0; }

    void Reserve(size_t unreadBytes) { bytes_.reserve(start_ + unreadBytes); }

    void Append(std::string_view bytes) {
        // Moving the unread bytes only once as many were consumed keeps the cost linear.
        if (start_ > 0 && start_ >= Length()) {
            bytes_.erase(0, start_);
            start_ = 0;
        }
        bytes_.append(bytes);
    }

    // Takes up to `count` bytes off the front; they stay valid like View().
    std::string_view Consume(size_t count) {
        const std::string_view taken = View().substr(0, count);
        start_ += taken.size();
        return taken;
    }

    void Clear() {
        bytes_.clear();
        start_ = 0;
    }

private:
    std::string bytes_;
    size_t start_ = 0;
};

}  // namespace kwb
