#pragma once

namespace kwb::http {

// Why an answer is refused for its header block. Both transports refuse it for these reasons and in these words.
//
// A block that leaves the end of the body in doubt: read one way or another, it would give a different body, and
// whatever followed would be taken for the next answer.
inline constexpr char kLengthsDisagree[] = "Content-Length headers disagree";
inline constexpr char kLengthWithTransferEncoding[] = "Transfer-Encoding with Content-Length";
// A block longer than ResponseParser::kMaxHeaderSize, which nothing that answers us needs.
inline constexpr char kHeaderBlockTooLarge[] = "Header block is too large";

}  // namespace kwb::http
