#include <gtest/gtest.h>

#include "kwb/http/http_exception.hpp"
#include "kwb/http/response_parser.hpp"

namespace kwb::http {
namespace {

// A response whose header block, its blank line included, takes `blockSize` bytes, and whose body is "ok".
std::string ResponseWithHeaderBlockOf(size_t blockSize) {
    const std::string start = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nX-Padding: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(blockSize - start.size() - end.size(), 'p') + end + "ok";
}

// What reading the response in pieces of `piece` bytes gives: its body, or the error that refused it.
std::string Read(const std::string& response, size_t piece) {
    ResponseParser parser;
    try {
        for (size_t at = 0; at < response.size() && parser.Wanted() > 0;) {
            const std::string_view next = std::string_view(response).substr(at, std::min(piece, parser.Wanted()));
            parser.Feed(next);
            at += next.size();
        }
        return parser.Take().GetBody();
    } catch (const HttpException& error) {
        return error.what();
    }
}

TEST(ResponseHeaderBound, TakesAHeaderBlockOf64KiBAndRefusesALongerOne) {
    const struct {
        size_t blockSize;
        std::string read;
    } cases[] = {
        {64 * 1024, "ok"},
        {64 * 1024 + 1, "KWBHttpClient::ReadResponse() - Header block is too large"},
    };
    for (const auto& c : cases) {
        const std::string response = ResponseWithHeaderBlockOf(c.blockSize);
        for (const size_t piece : {size_t{500}, size_t{1}, response.size()}) {
            EXPECT_EQ(Read(response, piece), c.read) << c.blockSize << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace kwb::http
