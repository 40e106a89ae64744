/*
 * Splits a line of a local rule file into a type and tokens, and tells how its texts are to be
 * read. ParseKeyword and SplitLine both advance through the line with TakeWord. The type has to be
 * known before splitting, since it sets how many tokens there may be. The other functions judge or
 * unescape single texts and keep no state.
 */
#include "rules/common/rule_line.hpp"

#include <algorithm>
#include <utility>

#include "kwb/base/ascii.hpp"

namespace VORNSDK {
namespace {

constexpr std::pair<std::string_view, LineType> kKeywords[] = {
    {"header", LineType::Header},
    {"body", LineType::Body},
    {"header_body", LineType::HeaderBody},
    {"raw", LineType::Raw},
    {"uri", LineType::Uri},
    {"meta", LineType::Meta},
    {"score", LineType::Score},
    {"action", LineType::Action},
    {"black_from", LineType::BlackFrom},
    {"white_from", LineType::WhiteFrom},
    {"black_from_rcvd", LineType::BlackFromRcvd},
    {"white_from_rcvd", LineType::WhiteFromRcvd},
};

constexpr size_t kMaxListTokens = 1000;

bool IsRuleBlank(char c) { return kwb::IsBlank(c) || c == '\n'; }

bool IsRegexCharacter(char c) { return kwb::Contains("()*+.?[]{|}", c); }

size_t MaxTokens(LineType type) {
    if (IsListLine(type)) return kMaxListTokens;
    return type == LineType::Header ? 4 : 3;
}

}  // namespace

std::optional<std::string_view> TakeWord(std::string_view& text) {
    // The leading blanks go even when no word is returned, so SplitLine can use what is left as
    // the final word.
    text = kwb::TrimLeft(text, IsRuleBlank);
    const auto blank = std::ranges::find_if(text, IsRuleBlank);
    if (blank == text.end()) return std::nullopt;
    const std::string_view word(text.begin(), blank);
    text.remove_prefix(word.size() + 1);
    return word;
}

LineType ParseKeyword(std::string_view& text) {
    if (kwb::TrimLeft(text, IsRuleBlank).starts_with('#')) return LineType::Comment;
    // A keyword that ends the text yields "" here, which equals no entry of the table.
    const std::string_view word = TakeWord(text).value_or("");
    for (const auto& [keyword, type] : kKeywords) {
        if (kwb::EqualsNoCase(word, keyword)) return type;
    }
    return LineType::Unknown;
}

LineType GetLineType(std::string_view line) { return ParseKeyword(line); }

std::vector<std::string> SplitLine(std::string_view line, LineType type) {
    std::vector<std::string> tokens;
    // A "score" line has at most 3 tokens: "score A 1.5 x" gives "score", "A" and "1.5 x". A word
    // made of "#" alone takes up no place.
    while (tokens.size() + 1 < MaxTokens(type)) {
        const auto ended = TakeWord(line);
        std::string word(ended.value_or(line));
        std::erase(word, '#');
        if (!word.empty()) tokens.push_back(std::move(word));
        if (!ended) return tokens;
    }
    // Reached only when a blank followed the word before, so "score A " gets an empty third token
    // while "score A" has just two.
    tokens.emplace_back(kwb::TrimLeft(line, IsRuleBlank));
    return tokens;
}

bool IsScoreText(std::string_view text) {
    const std::string_view word = text.substr(0, text.find_first_of(" \t"));
    return !text.empty() && word.find_first_not_of("0123456789-.") == std::string_view::npos;
}

bool IsRegexText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsRegexCharacter(text[i]) && (i == 0 || text[i - 1] != '\\')) return true;
    }
    return false;
}

std::string UnescapeLiteral(std::string_view text) {
    std::string literal;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the backslash is skipped, and the next round adds the character after it: "a\.b"
        // becomes "a.b", while "\d" and a final backslash stay as they are.
        const bool escapes = text[i] == '\\' && i + 1 < text.size() && IsRegexCharacter(text[i + 1]);
        if (!escapes) literal += text[i];
    }
    return literal;
}

}  // namespace VORNSDK
