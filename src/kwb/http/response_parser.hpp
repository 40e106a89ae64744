#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/http/http_response.hpp"

namespace kwb::http {

// Puts one response together from the bytes of a connection. The header block grows with what has arrived; the body
// goes into one buffer of the length that the header block announces, within the ceiling that the caller gives.
class ResponseParser {
public:
    static constexpr size_t kMaxHeaderSize = 64 * 1024;
    static constexpr size_t kMaxBodySize = 1024 * 1024 * 1024;

    // A longer announced body is refused before any of it is read.
    explicit ResponseParser(size_t maxBodySize = kMaxBodySize) : maxBodySize_(maxBodySize) {}

    // The most that should be read next; 0 when the response is complete.
    size_t Wanted() const;

    // Raises HttpException with HttpError::BadFraming.
    void Feed(std::string_view bytes);

    // Once, when the response is complete.
    KWBHttpResponse Take();

private:
    std::string_view FeedHeader(std::string_view bytes);
    size_t AnnouncedBodySize() const;

    const size_t maxBodySize_;
    std::string header_;
    std::string body_;
    std::optional<size_t> bodySize_;  // Known once the header block is complete.
    KWBHttpResponse response_;
};

}  // namespace kwb::http
