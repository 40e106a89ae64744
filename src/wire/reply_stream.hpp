#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "wire/stream.hpp"

namespace VORNSDK {

// One response, read where the transport received it. It takes no writes.
class CReplyStream final : public QVStream {
public:
    // `owner` keeps the bytes alive for whoever keeps it. Without one, the bytes belong to someone else and must
    // outlive the stream.
    explicit CReplyStream(std::string_view bytes, std::shared_ptr<const void> owner = nullptr)
        : unread_(bytes), owner_(std::move(owner)) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void*, size_t) override { return 0; }
    size_t UnreadCount() const override { return unread_.size(); }

    const std::shared_ptr<const void>& Owner() const { return owner_; }
    // The next `count` bytes where they lie. Raises reqio_exception, having skipped the rest, when fewer are left.
    std::string_view ReadView(size_t count);

private:
    std::string_view unread_;
    std::shared_ptr<const void> owner_;
};

}  // namespace VORNSDK
