/*
 * Reads a response by shrinking a view from the front, so the bytes themselves never move.
 */
#include "wire/reply_stream.hpp"

#include "wire/reqio_exception.hpp"

namespace VORNSDK {

size_t CReplyStream::Read(void* buffer, size_t count) {
    const std::string_view moved = unread_.substr(0, count);
    if (buffer != nullptr) moved.copy(static_cast<char*>(buffer), moved.size());
    unread_.remove_prefix(moved.size());
    return moved.size();
}

std::string_view CReplyStream::ReadView(size_t count) {
    // substr clamps to what is left, so the view is emptied before the shortfall is raised.
    const std::string_view bytes = unread_.substr(0, count);
    unread_.remove_prefix(bytes.size());
    if (bytes.size() != count) ThrowTransferFailed();
    return bytes;
}

}  // namespace VORNSDK
