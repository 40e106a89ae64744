#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Comma-separated lists in which a backslash escapes the next character, and "\n" and "\r" stand for LF and CR.
// An empty text has no fields; any other has one more than it has unescaped commas.

namespace kwb {

struct NameValue {
    std::string name;
    std::string value;
};

// Splits at the first '='. The value is trimmed, the name is not. A text without '=' is all name.
NameValue SplitNameValue(std::string_view text);

// Stands on one field of a list text, which must outlive it unchanged. It is its own value type, so that
// `for (const auto& field : list)` can call `field.GetString()`.
class CEscapedTokenIterator {
public:
    // The end of every list.
    CEscapedTokenIterator() = default;
    // The first field of `text`, which is not copied.
    explicit CEscapedTokenIterator(std::string_view text);

    bool AtEnd() const { return field_.data() == nullptr; }

    // The field as it stands in the text, escapes and blanks included.
    std::string_view Raw() const { return field_; }
    // The field unescaped, then trimmed of blanks and tabs. The other readers start from this text.
    std::string GetString() const;
    // The leading digits, wrapping at 32 bits. A sign is no digit.
    uint32_t GetUInt() const;
    // A decimal number with an optional sign, clamped to 32 bits.
    int32_t GetInt() const;
    NameValue GetNameValue() const;

    const CEscapedTokenIterator& operator*() const { return *this; }
    CEscapedTokenIterator& operator++();
    CEscapedTokenIterator operator++(int);
    bool operator==(const CEscapedTokenIterator& other) const { return field_.data() == other.field_.data(); }

private:
    void TakeField(std::string_view text);

    std::string_view field_;
    std::string_view rest_;  // Starts with the comma that closes the field; empty after the last field.
};

// Owns a list text, in which an empty field is always written as one blank.
class CEscapedTokenList {
public:
    CEscapedTokenList() = default;
    explicit CEscapedTokenList(std::string_view text);

    const std::string& Text() const { return text_; }
    bool IsEmpty() const { return text_.empty(); }
    uint32_t Count() const { return count_; }

    CEscapedTokenIterator begin() const { return CEscapedTokenIterator(text_); }
    CEscapedTokenIterator end() const { return {}; }

    // The value that FindKeyValue() gives, read as leading digits or as a decimal fraction.
    std::optional<uint32_t> GetUIntValue(std::string_view name) const;
    std::optional<double> GetDoubleValue(std::string_view name) const;

    // Each appends one field.
    void AddString(std::string_view item);
    void AppendInt(uint32_t value);
    void AddNameValue(std::string_view name, std::string_view value);
    void AddNameInt(std::string_view name, int32_t value);

private:
    std::string text_;
    uint32_t count_ = 0;
};

// Every field of a list text, unescaped and trimmed.
std::vector<std::string> SplitEscapedList(std::string_view text);

// The same for any delimiter, without trimming. There is always a last piece, even when it is empty.
std::vector<std::string> SplitEscapedString(std::string_view text, char delimiter);

// The text after the '=' of the first field that *begins with* `key`, in any case: trimmed, then unescaped. Fields are
// not trimmed for the comparison, so a blank after a comma hides the key.
std::optional<std::string> FindKeyValue(std::string_view text, std::string_view key);
std::optional<int32_t> FindKeyValueInt(std::string_view text, std::string_view key);

// Appends `value` to `text` with backslashes, separators, CR and LF escaped. An empty value becomes one blank.
void AppendEscaped(std::string_view value, std::string& text, char separator = ',');

// Resolves the escapes of one field. A lone backslash at the end is dropped.
std::string UnescapeToken(std::string_view field);
// What the byte after a backslash stands for.
constexpr char UnescapedByte(char escaped) { return escaped == 'r' ? '\r' : escaped == 'n' ? '\n' : escaped; }

}  // namespace kwb
