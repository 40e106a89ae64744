/*
 * Reads and writes lists of escaped fields. The iterator cuts the text with FieldLength and holds
 * only views of it, and escapes are resolved when a field is read, so an escaped comma never
 * splits. CEscapedTokenList appends through AppendEscaped and reads by key through FindKeyValue.
 * Appending may move its text, which ends the use of iterators taken before.
 */
#include "kwb/text/escaped_token_list.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"

namespace kwb {
namespace {

constexpr char kEscape = '\\';
constexpr char kComma = ',';

size_t FieldLength(std::string_view text, char delimiter = kComma) {
    size_t length = 0;
    while (length < text.size() && text[length] != delimiter) length += text[length] == kEscape ? 2 : 1;
    // A lone backslash at the end counts as two, so the length can overshoot by one: "a\" counts 3
    // and is cut to 2.
    return std::min(length, text.size());
}

uint32_t LeadingDigits(std::string_view text) {
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return value;
}

std::string_view ValueAfterEquals(std::string_view text) {
    // The first '=' decides, so "a=b=c" has the value "b=c". A missing '=' and an empty value look
    // the same to the caller.
    const size_t equals = text.find('=');
    return equals == std::string_view::npos ? std::string_view() : Trim(text.substr(equals + 1));
}

}  // namespace

NameValue SplitNameValue(std::string_view text) {
    return {std::string(text.substr(0, text.find('='))), std::string(ValueAfterEquals(text))};
}

CEscapedTokenIterator::CEscapedTokenIterator(std::string_view text) {
    // With an empty text `field_` keeps its null pointer, which is what AtEnd() tests. An empty
    // field inside a text, as at the start of ",a", points into the text and is not the end.
    if (!text.empty()) TakeField(text);
}

void CEscapedTokenIterator::TakeField(std::string_view text) {
    field_ = text.substr(0, FieldLength(text));
    rest_ = text.substr(field_.size());
}

std::string CEscapedTokenIterator::GetString() const {
    if (!Contains(field_, kEscape)) return std::string(Trim(field_));
    // Trimming comes last, so escaped blanks at the edges go too. The unescaped temporary lives
    // until the statement ends, long enough to be copied.
    return std::string(Trim(UnescapeToken(field_)));
}

uint32_t CEscapedTokenIterator::GetUInt() const { return LeadingDigits(GetString()); }

int32_t CEscapedTokenIterator::GetInt() const { return ParseInt32(GetString()); }

NameValue CEscapedTokenIterator::GetNameValue() const { return SplitNameValue(GetString()); }

CEscapedTokenIterator& CEscapedTokenIterator::operator++() {
    if (rest_.empty()) {
        field_ = {};
    } else {
        // For "a," the rest is "," and becomes an empty view that still points into the text, so
        // one last empty field follows.
        TakeField(rest_.substr(1));
    }
    return *this;
}

CEscapedTokenIterator CEscapedTokenIterator::operator++(int) {
    const CEscapedTokenIterator before = *this;
    ++*this;
    return before;
}

CEscapedTokenList::CEscapedTokenList(std::string_view text) {
    text_.reserve(text.size());
    for (CEscapedTokenIterator field(text); !field.AtEnd(); ++field) {
        if (count_++ > 0) text_ += kComma;
        // Raw fields are already escaped and are copied as they stand; AddString would escape them
        // twice. "a,,b" is kept as "a, ,b".
        text_ += field.Raw().empty() ? " " : field.Raw();
    }
}

std::optional<uint32_t> CEscapedTokenList::GetUIntValue(std::string_view name) const {
    const auto value = FindKeyValue(text_, name);
    return value ? std::optional(LeadingDigits(Trim(*value))) : std::nullopt;
}

std::optional<double> CEscapedTokenList::GetDoubleValue(std::string_view name) const {
    const auto value = FindKeyValue(text_, name);
    return value ? std::optional(ParseDouble(*value)) : std::nullopt;
}

void CEscapedTokenList::AddString(std::string_view item) {
    if (count_++ > 0) text_ += kComma;
    AppendEscaped(item, text_);
}

void CEscapedTokenList::AppendInt(uint32_t value) { AddString(std::to_string(value)); }

void CEscapedTokenList::AddNameValue(std::string_view name, std::string_view value) {
    // The '=' is not escaped, so a name that contains one is split there when it is read back.
    AddString(std::string(name).append("=").append(value));
}

void CEscapedTokenList::AddNameInt(std::string_view name, int32_t value) { AddNameValue(name, std::to_string(value)); }

std::vector<std::string> SplitEscapedList(std::string_view text) {
    std::vector<std::string> fields;
    for (CEscapedTokenIterator field(text); !field.AtEnd(); ++field) fields.push_back(field.GetString());
    return fields;
}

std::vector<std::string> SplitEscapedString(std::string_view text, char delimiter) {
    std::vector<std::string> pieces;
    for (;;) {
        const size_t length = FieldLength(text, delimiter);
        pieces.push_back(UnescapeToken(text.substr(0, length)));
        // No delimiter is left. With ';' the text "a;" gets here on its second round, after adding
        // an empty piece.
        if (length == text.size()) return pieces;
        text.remove_prefix(length + 1);
    }
}

std::optional<std::string> FindKeyValue(std::string_view text, std::string_view key) {
    for (CEscapedTokenIterator field(text); !field.AtEnd(); ++field) {
        // The first field in list order wins: the key "Col" is answered by "Color=1" if that
        // stands before "Col=2". A matching field without '=' gives an empty text, not nullopt.
        if (StartsWithNoCase(field.Raw(), key)) return UnescapeToken(ValueAfterEquals(field.Raw()));
    }
    return std::nullopt;
}

std::optional<int32_t> FindKeyValueInt(std::string_view text, std::string_view key) {
    const auto value = FindKeyValue(text, key);
    return value ? std::optional(ParseInt32(*value)) : std::nullopt;
}

void AppendEscaped(std::string_view value, std::string& text, char separator) {
    // Without the blank, a list of one empty item would have an empty text and read back as no
    // fields.
    if (value.empty()) text += ' ';
    for (const char c : value) {
        if (c == kEscape || c == separator || c == '\r' || c == '\n') text += kEscape;
        text += c == '\r' ? 'r' : c == '\n' ? 'n' : c;
    }
}

std::string UnescapeToken(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != kEscape) {
            text += field[i];
        } else if (++i < field.size()) {
            // Each escape uses up two bytes, so two backslashes and an 'n' give a backslash and an
            // 'n', not LF.
            text += UnescapedByte(field[i]);
        }
    }
    return text;
}

}  // namespace kwb
