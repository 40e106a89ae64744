#include "url/custom/list_line.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/tokenizers.hpp"

namespace VORNSDK {
namespace {

using kwb::FormatString;

constexpr std::string_view kInsertLetters = "ia";
constexpr std::string_view kDeleteLetters = "dr";
constexpr char kUrlType = 'u';
constexpr char kExpressionType = 'e';
constexpr char kDomainExpressionLetter = 's';
constexpr std::string_view kPartLetters = "dqhpf";  // by UrlPart

std::string_view NextField(kwb::CStrTok& fields) { return fields.Next().value_or(std::string_view()); }

void CheckType(char type, bool hasArgument) {
    if (type != kUrlType && type != kExpressionType)
        throw ListLineError(FormatString("Illegal type character [%c]", type));
    if (type == kUrlType && hasArgument)
        throw ListLineError(FormatString("No argument character allowed when working with URLs (type = %c)", type));
    if (type == kExpressionType && !hasArgument) {
        throw ListLineError(
            FormatString("Argument character must be provided when working with expression (type = %c)", type));
    }
}

UrlPart PartOf(char letter) {
    const size_t part = kPartLetters.find(letter);
    if (part == kPartLetters.npos) throw ListLineError(FormatString("Illegal argument character [%c]\t", letter));
    return static_cast<UrlPart>(part);
}

}  // namespace

ListFields SplitListLine(std::string_view line) {
    kwb::CStrTok fields(line, "\t");
    return {.command = NextField(fields), .target = NextField(fields), .categories = NextField(fields)};
}

ListCommand ParseCommand(std::string_view text) {
    if (text.empty() || text.size() > 3) throw ListLineError("Command string must be 1,2 or 3 character length");

    const bool inserts = kwb::Contains(kInsertLetters, text[0]);
    if (!inserts && !kwb::Contains(kDeleteLetters, text[0]))
        throw ListLineError(FormatString("Illegal command character [%c]", text[0]));

    const bool hasArgument = text.size() == 3;
    if (text.size() > 1) CheckType(text[1], hasArgument);
    if (!hasArgument) return {.inserts = inserts, .kind = TargetKind::Url};
    if (text[2] == kDomainExpressionLetter) return {.inserts = inserts, .kind = TargetKind::DomainExpression};
    return {.inserts = inserts, .kind = TargetKind::PartExpression, .part = PartOf(text[2])};
}

Categories ParseCategories(std::string_view text, CategoryScope scope) {
    Categories ids;
    bool allNumbers = true;
    for (kwb::CEscapedTokenIterator token(text); !token.AtEnd(); ++token) {
        const uint32_t number = token.GetUInt();
        const auto id = static_cast<CategoryId>(number);
        if (number == 0) {
            allNumbers = false;
        } else if (scope.Allows(id)) {
            ids.push_back(id);
        } else {
            throw ListLineError(FormatString("Failed to parse categories [%.*s], illegal category ID [%d]",
                                             KWB_SV(text), static_cast<int32_t>(number)));
        }
    }
    if (allNumbers) return ids;

    kwb::KwbTrace("CWebSecCustomCache::Insert() Failed to parse categories [%.*s]", KWB_SV(text));
    throw ListLineError(FormatString("Failed to parse categories [%.*s]", KWB_SV(text)));
}

}  // namespace VORNSDK
