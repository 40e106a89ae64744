/*
 * Cuts tokens off the front of a view that shrinks with each call, and copies no text.
 */
#include "kwb/text/tokenizers.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

size_t UnquotedLength(std::string_view text, char separator) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator && !quoted) return i;
        // An unclosed quote hides every later separator, so the rest becomes one token.
        if (text[i] == '"') quoted = !quoted;
    }
    return text.size();
}

}  // namespace

CParamTokenizer::CParamTokenizer(std::string_view text, char separator)
    : rest_(TrimLeft(text)), separator_(separator), exhausted_(rest_.empty()) {}

std::optional<std::string_view> CParamTokenizer::Next() {
    if (exhausted_) return std::nullopt;

    const std::string_view token = rest_.substr(0, UnquotedLength(rest_, separator_));
    // In "a;" the token is shorter than the rest, so one more call returns the empty token after
    // the separator.
    exhausted_ = token.size() == rest_.size();
    if (!exhausted_) rest_ = TrimLeft(rest_.substr(token.size() + 1));
    return TrimRight(token);
}

std::optional<std::string_view> CStrTok::Next() {
    if (rest_.empty()) return std::nullopt;

    const std::string_view token = rest_.substr(0, rest_.find_first_of(delimiters_));
    // The last token has no delimiter after it, and removing size + 1 would then pass the end.
    rest_.remove_prefix(std::min(token.size() + 1, rest_.size()));
    return Trim(token);
}

}  // namespace kwb
