#include "rules/eval/eval_rule.hpp"

#include <span>
#include <vector>

#include "kwb/base/ascii.hpp"
#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {
namespace {

using SAUtility::Kind;

constexpr size_t kClosingFieldCount = kRuleFieldCount + 1;

// A record that ends in ';' runs on into all the records after it, so a long one is read only at its two ends: the
// handler's fields stand within the first eight, and the closing fields, with a pattern's last piece, within the last
// eight.
constexpr size_t kFrontFields = 8;
constexpr size_t kBackFields = 8;

bool IsEscaped(std::string_view text, size_t position) {
    size_t backslashes = 0;
    while (backslashes < position && text[position - backslashes - 1] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

void AppendLastFields(std::string_view record, std::vector<std::string_view>& fields) {
    std::vector<std::string_view> last;
    size_t end = record.size();
    for (size_t at = record.size(); at-- > 0 && last.size() < kBackFields;) {
        if (record[at] != ',' || IsEscaped(record, at)) continue;
        last.push_back(record.substr(at + 1, end - at - 1));
        end = at;
    }
    fields.insert(fields.end(), last.rbegin(), last.rend());
}

// All fields of a short record. Of a long one, the first and the last, with one empty field that stands for all
// those in between, which nothing reads.
std::vector<std::string_view> RawFields(std::string_view record) {
    std::vector<std::string_view> fields;
    kwb::CEscapedTokenIterator field(record);
    for (; !field.AtEnd() && fields.size() < kFrontFields + kBackFields + 2; ++field) fields.push_back(field.Raw());
    if (field.AtEnd()) return fields;
    fields.resize(kFrontFields);
    fields.emplace_back();
    AppendLastFields(record, fields);
    return fields;
}

std::string FieldText(std::string_view raw) {
    return std::string(kwb::Trim(kwb::Contains(raw, '\\') ? kwb::UnescapeToken(raw) : raw));
}

class RecordReader {
public:
    explicit RecordReader(std::string_view record) : raw_(RawFields(record)) {
        for (const std::string_view raw : raw_) fields_.push_back(FieldText(raw));
    }

    std::optional<EvalRule> Read() {
        if (fields_.size() <= kClosingFieldCount) return std::nullopt;
        rule_.handlerName = fields_[0];
        rule_.handler = SAUtility::FindHandler(rule_.handlerName);
        const auto nameField = ReadHandlerFields(fields_.size() - kClosingFieldCount);
        if (!nameField || *nameField + kRuleFieldCount > fields_.size()) return std::nullopt;
        static_cast<RuleRecord&>(rule_) = MakeDownloadedRule(std::span(fields_).subspan(*nameField));
        return std::move(rule_);
    }

private:
    // Returns where the rule's name stands. `closing` is the first of the last six fields.
    std::optional<size_t> ReadHandlerFields(size_t closing) {
        if (rule_.Is(Kind::HeaderRegex)) {
            if (!ReadPatternBefore(closing - 1)) return std::nullopt;
            const size_t names = SkipEmpty(closing - 1);
            rule_.SetHeaderNames(fields_[names]);
            return names + 1;
        }
        if (rule_.Is(Kind::UriRegex)) return ReadPatternBefore(closing) ? std::optional(closing) : std::nullopt;
        if (rule_.Is(Kind::HeaderExists)) {
            const size_t name = SkipEmpty(1);
            rule_.firstArgument = fields_[name];
            return name + 1;
        }
        if (closing > 1) rule_.firstArgument = fields_[1];
        if (closing > 2) rule_.secondArgument = fields_[2];
        return closing;
    }

    // A pattern keeps its backslashes, blanks and commas, so it may span fields.
    bool ReadPatternBefore(size_t end) {
        if (end < 2) return false;
        rule_.SetPattern({raw_[1].begin(), raw_[end - 1].end()});
        return true;
    }

    // An empty field before the header names pushes all later ones along, and the last, unread one out.
    size_t SkipEmpty(size_t field) const { return fields_[field].empty() ? field + 1 : field; }

    std::vector<std::string_view> raw_;
    std::vector<std::string> fields_;
    EvalRule rule_;
};

}  // namespace

void EvalRule::SetHeaderNames(std::string_view names) {
    searchesAllHeaders = names == "ALL";
    if (!searchesAllHeaders) headerNames = kwb::SplitEscapedList(names);
}

bool EvalRule::SetPattern(std::string_view text) try {
    pattern = nullptr;
    if (!text.empty()) pattern = kwb::MakeRef<const kwb::CPCRE>(text);
    return true;
} catch (const kwb::CPCREException&) {
    return false;
}

std::optional<EvalRule> ParseEvalRecord(std::string_view record) { return RecordReader(record).Read(); }

}  // namespace VORNSDK
