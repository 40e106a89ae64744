#pragma once

#include <string>
#include <string_view>

#include "kwb/text/charset.hpp"

namespace kwb {

// Decodes the RFC 2047 encoded words of a header value, which ends at its first NUL; other bytes are read as Latin-1.
// Blanks between words stay, and a word that is malformed or never closed vanishes. An unknown character set or
// encoding is a failure: that word and all later ones are copied undecoded.
ConvertedText DecodeMimeEncodedWords(std::string_view value);

// The decoded value or, when decoding fails, the whole value read as Latin-1.
std::u16string DecodeHeaderText(std::string_view value);

// The bytes of the payload of a "Q" word.
std::string DecodeQuotedPrintableWord(std::string_view payload);

}  // namespace kwb
