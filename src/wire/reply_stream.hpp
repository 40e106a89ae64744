#pragma once

#include <string_view>

#include "wire/stream.hpp"

namespace VORNSDK {

// One response, read where the transport received it: the bytes belong to someone else and must outlive the stream.
// It takes no writes.
class CReplyStream final : public QVStream {
public:
    explicit CReplyStream(std::string_view bytes) : unread_(bytes) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void*, size_t) override { return 0; }
    size_t UnreadCount() const override { return unread_.size(); }

private:
    std::string_view unread_;
};

}  // namespace VORNSDK
