#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The line language of the local rule files.
namespace VORNSDK {

// The first five numbers are also the scan modes of the eval engine.
enum class LineType {
    Header = 0,
    Body = 1,
    HeaderBody = 2,
    Raw = 3,
    Uri = 4,
    Meta = 5,
    Score = 6,
    Action = 7,
    Comment = 9,
    Unknown = 10,
    BlackFrom = 11,
    WhiteFrom = 12,
    BlackFromRcvd = 13,
    WhiteFromRcvd = 14,
};

// "header" to "uri".
constexpr bool IsPatternLine(LineType type) { return type <= LineType::Uri; }
constexpr bool IsListLine(LineType type) { return type >= LineType::BlackFrom; }

// Takes the first word and the blank, tab or line feed after it off `text`. Nothing when no such character follows.
std::optional<std::string_view> TakeWord(std::string_view& text);

// Takes a keyword, in any case, off `text`. One with no blank after it is Unknown.
LineType ParseKeyword(std::string_view& text);

LineType GetLineType(std::string_view line);

// The words of a line, the keyword first and without their "#" characters. The last possible token (the fourth of a
// header line, the 1000th of a list line, else the third) is the rest of the line as it stands, and may be empty.
std::vector<std::string> SplitLine(std::string_view line, LineType type);

struct RuleLine {
    explicit RuleLine(std::string_view line) : text(line), type(GetLineType(line)), tokens(SplitLine(line, type)) {}

    std::string text;
    LineType type;
    std::vector<std::string> tokens;
};

// True for digits, "-" and "." up to the end or the first blank of a text that is not empty.
bool IsScoreText(std::string_view text);

// True when one of ( ) * + . ? [ ] { | } stands in `text` with no backslash before it. Such a "raw" or "header_body"
// pattern belongs to the eval engine, any other to the fixed-string engine.
bool IsRegexText(std::string_view text);

// Drops the backslash before each of those eleven characters.
std::string UnescapeLiteral(std::string_view text);

}  // namespace VORNSDK
