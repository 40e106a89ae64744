#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/http/http_response.hpp"

namespace kwb::http {

// Puts one response together from the bytes of a connection. Memory grows with what has arrived, never with
// what the peer announces.
class ResponseParser {
public:
    static constexpr size_t kMaxHeaderSize = 64 * 1024;
    static constexpr size_t kMaxBodySize = 1024 * 1024 * 1024;

    // The most that should be read next; 0 when the response is complete.
    size_t Wanted() const;

    // Raises HttpException with HttpError::BadFraming.
    void Feed(std::string_view bytes);

    // Once, when the response is complete.
    KWBHttpResponse Take();

private:
    std::string_view FeedHeader(std::string_view bytes);
    size_t AnnouncedBodySize() const;

    std::string header_;
    std::string body_;
    std::optional<size_t> bodySize_;  // Known once the header block is complete.
    KWBHttpResponse response_;
};

}  // namespace kwb::http
