#include "kwb/http/response_parser.hpp"

#include <algorithm>

#include "kwb/http/framing.hpp"
#include "kwb/http/http_exception.hpp"

namespace kwb::http {
namespace {

constexpr size_t kHeaderChunk = 500;
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

[[noreturn]] void RefuseFraming(std::string_view why) {
    throw HttpException(HttpError::BadFraming, std::string("KWBHttpClient::ReadResponse() - ").append(why));
}

// None while the block is incomplete. Bytes before `from` are known not to complete it.
std::optional<size_t> HeaderBlockSize(std::string_view received, size_t from) {
    // A response begins as if a CR had just been read.
    if (received.starts_with(kHeaderEnd.substr(1))) return kHeaderEnd.size() - 1;
    const size_t end = received.find(kHeaderEnd, from - std::min(from, kHeaderEnd.size() - 1));
    return end == std::string_view::npos ? std::nullopt : std::optional(end + kHeaderEnd.size());
}

}  // namespace

size_t ResponseParser::Wanted() const { return bodySize_ ? *bodySize_ - body_.size() : kHeaderChunk; }

void ResponseParser::Feed(std::string_view bytes) {
    if (!bodySize_) bytes = FeedHeader(bytes);
    if (bytes.size() > Wanted()) RefuseFraming("Content length is smaller then data");
    body_.append(bytes);
}

KWBHttpResponse ResponseParser::Take() {
    response_.SetBody(std::move(body_));
    return std::move(response_);
}

// Returns the bytes that follow the header block.
std::string_view ResponseParser::FeedHeader(std::string_view bytes) {
    const size_t scanned = header_.size();
    header_.append(bytes);
    const std::optional<size_t> blockSize = HeaderBlockSize(header_, scanned);
    if (blockSize.value_or(header_.size()) > kMaxHeaderSize) RefuseFraming(kHeaderBlockTooLarge);
    if (!blockSize) return {};

    response_.ParseHeaders(std::string_view(header_).substr(0, *blockSize));
    bodySize_ = AnnouncedBodySize();
    body_.reserve(*bodySize_);
    return bytes.substr(*blockSize - scanned);
}

size_t ResponseParser::AnnouncedBodySize() const {
    if (response_.HasConflictingContentLengths()) RefuseFraming(kLengthsDisagree);
    const std::optional<int32_t> length = response_.GetContentLength();
    // We speak HTTP/1.0, to which no server may send a Transfer-Encoding; with a length beside it, either could be
    // meant.
    if (length && response_.HasTransferEncoding()) RefuseFraming(kLengthWithTransferEncoding);
    if (!length) {
        if (response_.IsProxyKeepAlive() || response_.IsKeepAlive()) {
            RefuseFraming("Keep-Alive response without Content-Length header");
        }
        return 0;
    }
    if (*length < 0 || static_cast<size_t>(*length) > maxBodySize_) RefuseFraming("Content length is out of range");
    return static_cast<size_t>(*length);
}

}  // namespace kwb::http
