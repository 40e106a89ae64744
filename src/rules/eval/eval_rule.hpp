#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/text/pcre.hpp"
#include "rules/common/record_fields.hpp"
#include "rules/common/rule_line.hpp"
#include "rules/common/rule_record.hpp"
#include "rules/eval/handlers.hpp"

namespace VORNSDK {

// One eval rule. A list, a pattern or a handler decides it; with none of them it never hits.
struct EvalRule : RuleRecord {
    std::string handlerName;
    const SAUtility::Eval* handler = nullptr;
    std::string firstArgument;
    std::string secondArgument;

    kwb::CRefCount<const kwb::CPCRE> pattern;
    size_t refusedCompiledSize = 0;        // what compiling made of a pattern refused for its size
    std::vector<std::string> headerNames;  // whose values the pattern is matched against,
    bool searchesAllHeaders = false;       // or else the whole header text
    bool isLocalExpression = false;        // of a "body", "header_body" or "raw" line

    std::optional<LineType> list;
    size_t position = 0;  // in its set

    bool Is(SAUtility::Kind kind) const { return handler && handler->kind == kind; }
    SAUtility::Arguments Arguments() const { return {firstArgument, secondArgument}; }

    // An escaped comma list, or "ALL".
    void SetHeaderNames(std::string_view names);

    // False, and the rule has no pattern, when PCRE2 refuses it. An empty text is accepted and gives none either.
    bool SetPattern(std::string_view text);
};

// Reads a record of the Center: the handler's name, its own fields, then name, action, priority, flag bits, score and
// one field that is not read. Nothing when it has too few. A rule whose pattern is bad is kept and never hits.
std::optional<EvalRule> ParseEvalRecord(const RecordFields& record);
inline std::optional<EvalRule> ParseEvalRecord(std::string_view record) {
    return ParseEvalRecord(RecordFields(record));
}
// The bytes of the record that ParseEvalRecord reads: all of it for a pattern, else its first and last fields.
size_t EvalRecordFieldBytes(const RecordFields& record);

}  // namespace VORNSDK
