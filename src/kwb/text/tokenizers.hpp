#pragma once

#include <optional>
#include <string_view>

namespace kwb {

// Both tokenizers give views into the caller's text, without blanks and tabs at either end.

// Splits at a separator that stands outside double quotes; the quotes stay in the token. A trailing separator adds an
// empty token, and a blank text has none. Blanks are skipped first, so a run of tabs is one separator.
class CParamTokenizer {
public:
    CParamTokenizer(std::string_view text, char separator);

    std::optional<std::string_view> Next();

private:
    std::string_view rest_;
    char separator_;
    bool exhausted_;
};

// Splits at any of the delimiters. Two in a row enclose an empty token, but a trailing one adds none.
class CStrTok {
public:
    CStrTok(std::string_view text, std::string_view delimiters) : rest_(text), delimiters_(delimiters) {}

    std::optional<std::string_view> Next();

private:
    std::string_view rest_;
    std::string_view delimiters_;
};

}  // namespace kwb
