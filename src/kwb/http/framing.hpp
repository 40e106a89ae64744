#pragma once

namespace kwb::http {

// Why an answer is refused whose header block leaves its end in doubt: read one way or another, it would give a
// different body, and whatever followed would be taken for the next answer. Both transports refuse it for these
// reasons and in these words.
inline constexpr char kLengthsDisagree[] = "Content-Length headers disagree";
inline constexpr char kLengthWithTransferEncoding[] = "Transfer-Encoding with Content-Length";

}  // namespace kwb::http
