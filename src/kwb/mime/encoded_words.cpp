/*
 * Turns a header value into wide text, plain stretches and encoded words by turns.
 * DecodeMimeEncodedWords eats one view from the front: TakeThrough and TakeWord shorten it, and
 * DecodeWord turns a payload into bytes and converts these from their character set.
 * DecodeHeaderText builds on that and starts over from the raw value when a word fails.
 */
#include "kwb/mime/encoded_words.hpp"

#include <optional>

#include "kwb/base/ascii.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/base/wide.hpp"
#include "kwb/mime/hex_escape.hpp"

namespace kwb {
namespace {

struct EncodedWord {
    std::string_view charset;
    char encoding;  // lower case
    std::string_view payload;

    std::string Undecoded() const {
        return "=?" + std::string(charset) + '?' + encoding + '?' + std::string(payload) + "?=";
    }
};

// Takes the text before `stop`, and `stop` itself, off the front; or everything, when there is no `stop`.
std::string_view TakeThrough(std::string_view& text, std::string_view stop) {
    const std::string_view taken = text.substr(0, text.find(stop));
    // Without a `stop` everything is taken, and the minimum keeps the removal inside the text.
    text.remove_prefix(std::min(text.size(), taken.size() + stop.size()));
    return taken;
}

// Takes a word whose "=?" is already gone. One that is malformed is taken up to the offending byte.
std::optional<EncodedWord> TakeWord(std::string_view& text) {
    const std::string_view charset = TakeThrough(text, "?");
    const std::string_view encoding = text.substr(0, 2);
    text.remove_prefix(encoding.size());
    if (encoding.size() < 2 || encoding[1] != '?') return std::nullopt;
    // Asked before TakeThrough, which removes the "?=" and does not tell whether there was one.
    const bool closed = Contains(text, "?=");
    const std::string_view payload = TakeThrough(text, "?=");
    if (!closed) return std::nullopt;
    return EncodedWord{charset, ToLower(encoding[0]), payload};
}

std::string DecodeBase64Word(std::string_view payload) {
    std::string bytes = kStandardBase64.Decode(payload);
    // When there is no byte but NUL, npos + 1 wraps to 0 and the result is empty.
    bytes.resize(bytes.find_last_not_of('\0') + 1);
    return bytes;
}

std::optional<std::u16string> DecodeWord(const EncodedWord& word) {
    if (word.encoding != 'b' && word.encoding != 'q') return std::nullopt;
    const std::string bytes =
        word.encoding == 'b' ? DecodeBase64Word(word.payload) : DecodeQuotedPrintableWord(word.payload);
    ConvertedText converted = ConvertCharsetToWide(word.charset, bytes);
    // Bytes that are not valid in their character set come back as Latin-1, which is good enough.
    if (!converted.ok && converted.text.empty()) return std::nullopt;
    return std::move(converted.text);
}

}  // namespace

ConvertedText DecodeMimeEncodedWords(std::string_view value) {
    ConvertedText result{.text = {}, .ok = true};
    for (value = UpToNul(value); !value.empty();) {
        result.text += Latin1ToWide(TakeThrough(value, "=?"));
        const auto word = TakeWord(value);
        if (!word) continue;
        // Once `ok` is false no word is decoded any more, so a later good one cannot set it back
        // to true.
        const auto decoded = result.ok ? DecodeWord(*word) : std::nullopt;
        result.ok = decoded.has_value();
        result.text += decoded ? *decoded : Latin1ToWide(word->Undecoded());
    }
    return result;
}

std::u16string DecodeHeaderText(std::string_view value) {
    ConvertedText decoded = DecodeMimeEncodedWords(value);
    // The raw value still has the malformed words that the decoded text lost, and the encoding
    // letter in its own case, which Undecoded gives in lower case.
    return decoded.ok ? std::move(decoded.text) : Latin1ToWide(value);
}

std::string DecodeQuotedPrintableWord(std::string_view payload) {
    std::string bytes;
    for (size_t i = 0; i < payload.size(); ++i) {
        if (payload[i] != '=') {
            bytes += payload[i] == '_' ? ' ' : payload[i];
            continue;
        }
        if (++i == payload.size()) break;
        const char first = payload[i];
        // "=41" gives 'A', while "=G1" loses only its '=' and gives "G1". Behind a CR the next
        // byte is skipped as well, so a soft line break "=\r\n" leaves nothing; the index must
        // therefore move on before the CR is ruled out below. A lone digit at the end, as in "=4",
        // is dropped.
        if (first != '\r' && !IsHexDigit(first)) {
            bytes += first;
        } else if (++i < payload.size() && first != '\r') {
            bytes += DecodeHexEscape(first, payload[i]);
        }
    }
    return bytes;
}

}  // namespace kwb
