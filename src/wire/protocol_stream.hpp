#pragma once

#include <string>
#include <string_view>

#include "wire/stream.hpp"

namespace VORNSDK {

// One request or one response, in memory. Writes append and never fall short.
class CProtocolStream final : public QVStream {
public:
    CProtocolStream() = default;
    // Takes over received bytes without copying them.
    explicit CProtocolStream(std::string bytes);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* data, size_t count) override;
    size_t UnreadCount() const override { return bytes_.size() - readOffset_; }

    // Raises reqio_exception kMalformed "Read from stream failed" when fewer than `count` bytes are left.
    void ReadExact(void* buffer, size_t count);
    void WriteBlock(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

    // Valid until the next write.
    std::string_view Unread() const { return std::string_view(bytes_).substr(readOffset_); }

private:
    std::string bytes_;
    size_t readOffset_ = 0;
};

}  // namespace VORNSDK
