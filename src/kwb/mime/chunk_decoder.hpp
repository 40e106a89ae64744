#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "kwb/text/header_block.hpp"

namespace kwb {

// Undoes the transfer encoding of a body that comes in chunks; where they are cut makes no difference to the bytes.
// Malformed input never fails. What it decodes to feeds digests and rules, and must not change.
class KWBChunkDecoder {
public:
    // Starts a new body, forgetting what was left over from the last one. Unknown encodings pass through.
    void SetEncoding(const CHeaderBlock& headers);

    // The result is valid until the next call, and as long as `chunk` is.
    std::string_view Decode(std::string_view chunk);
    // Whether Decode gives back what it is given, wherever the chunks are cut.
    bool PassesThrough() const { return encoding_ == Encoding::None; }

private:
    enum class Encoding { None, Base64, QuotedPrintable };
    enum class Escape { None, AfterEquals, AfterHighDigit, AfterCr };

    // Each writes at `out` and returns the end of what it wrote.
    char* DecodeBase64(std::string_view chunk, char* out);
    char* DecodeQuotedPrintable(std::string_view chunk, char* out);
    char* ContinueEscape(char c, char* out);

    Encoding encoding_ = Encoding::None;
    std::array<char, 4> quad_{};
    size_t quadLength_ = 0;
    Escape escape_ = Escape::None;
    char highDigit_ = 0;
    std::string output_;
};

}  // namespace kwb
