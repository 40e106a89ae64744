#include "rules/eval/eval_rule.hpp"

#include <algorithm>
#include <span>

#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {
namespace {

using SAUtility::Kind;

constexpr size_t kClosingFieldCount = kRuleFieldCount + 1;

// The closing fields are counted from the end, so a record that runs on into the records after it is read at its two
// ends only.
class RecordReader {
public:
    explicit RecordReader(const RecordFields& record) : record_(record) {}

    std::optional<EvalRule> Read() {
        const size_t count = record_.Count();
        if (count <= kClosingFieldCount) return std::nullopt;
        rule_.handlerName = Field(0);
        rule_.handler = SAUtility::FindHandler(rule_.handlerName);
        const auto nameField = ReadHandlerFields(count - kClosingFieldCount);
        if (!nameField || *nameField + kRuleFieldCount > count) return std::nullopt;
        std::vector<std::string> closing;
        for (size_t field = *nameField; field < *nameField + kRuleFieldCount; ++field) closing.push_back(Field(field));
        static_cast<RuleRecord&>(rule_) = MakeDownloadedRule(closing);
        return std::move(rule_);
    }

private:
    // Returns where the rule's name stands. `closing` is the first of the last six fields.
    std::optional<size_t> ReadHandlerFields(size_t closing) {
        if (rule_.Is(Kind::HeaderRegex)) {
            if (!ReadPatternBefore(closing - 1)) return std::nullopt;
            const size_t names = SkipEmpty(closing - 1);
            rule_.SetHeaderNames(Field(names));
            return names + 1;
        }
        if (rule_.Is(Kind::UriRegex)) return ReadPatternBefore(closing) ? std::optional(closing) : std::nullopt;
        if (rule_.Is(Kind::HeaderExists)) {
            const size_t name = SkipEmpty(1);
            rule_.firstArgument = Field(name);
            return name + 1;
        }
        if (closing > 1) rule_.firstArgument = Field(1);
        if (closing > 2) rule_.secondArgument = Field(2);
        return closing;
    }

    // A pattern keeps its backslashes, blanks and commas, so it may span fields.
    bool ReadPatternBefore(size_t end) {
        if (end < 2) return false;
        rule_.SetPattern({record_.Raw(1).begin(), record_.Raw(end - 1).end()});
        return true;
    }

    // An empty field before the header names pushes all later ones along, and the last, unread one out.
    size_t SkipEmpty(size_t field) const { return Field(field).empty() ? field + 1 : field; }

    std::string Field(size_t index) const { return record_.Text(index); }

    const RecordFields& record_;
    EvalRule rule_;
};

}  // namespace

void EvalRule::SetHeaderNames(std::string_view names) {
    searchesAllHeaders = names == "ALL";
    if (!searchesAllHeaders) headerNames = kwb::SplitEscapedList(names);
}

bool EvalRule::SetPattern(std::string_view text) try {
    pattern = nullptr;
    refusedCompiledSize = 0;
    if (!text.empty()) pattern = kwb::MakeRef<const kwb::CPCRE>(text);
    return true;
} catch (const kwb::CPCREException& error) {
    refusedCompiledSize = error.CompiledSize();
    return false;
}

std::optional<EvalRule> ParseEvalRecord(const RecordFields& record) { return RecordReader(record).Read(); }

size_t EvalRecordFieldBytes(const RecordFields& record) {
    const size_t count = record.Count();
    if (count <= kClosingFieldCount) return 0;
    // Reading the handler's name costs what its field holds, which every shape below counts.
    const SAUtility::Eval* handler = SAUtility::FindHandler(record.Text(0));
    const auto is = [&](Kind kind) { return handler && handler->kind == kind; };
    if (is(Kind::HeaderRegex) || is(Kind::UriRegex)) return BytesOfFields(record, 0, count);
    // The header's name, pushed along by an empty field, then the closing fields after it.
    if (is(Kind::HeaderExists)) return BytesOfFields(record, 0, 3 + kRuleFieldCount);
    // The handler's name and two arguments, then the closing fields counted from the end.
    constexpr size_t kHeadFields = 3;
    return BytesOfFields(record, 0, kHeadFields) +
           BytesOfFields(record, std::max(kHeadFields, count - kClosingFieldCount), count);
}

}  // namespace VORNSDK
