#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kwb {

// A text of items such as `Port=80; Name: "a;b"; Flag`: the configuration text, or the parameters of a structured
// header value. Items end at the separator unless it stands inside double quotes. An item's key runs up to the first
// key/value separator; its value loses surrounding blanks and one quote at either end.
//
// A lookup is one pass over the text. Keys are compared without regard to ASCII case, and the first item wins.
class CKeyValueList {
public:
    static constexpr std::string_view kDefaultKeyValueSeparators = "=:";

    CKeyValueList() = default;
    explicit CKeyValueList(std::string_view text, char separator = ';',
                           std::string_view keyValueSeparators = kDefaultKeyValueSeparators);

    const std::string& Text() const { return text_; }

    // Each gives nothing only when the key is missing: a value that is no number reads as 0.
    std::optional<std::string> GetString(std::string_view key) const;
    // "0x" starts a hexadecimal number and "0" an octal one. Overflow clamps; a negative unsigned number wraps.
    std::optional<uint32_t> GetUnsigned(std::string_view key) const;
    std::optional<int32_t> GetInt(std::string_view key) const;
    std::optional<bool> GetBool(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;

    // Empty items count: "a;b;" has three. A blank text has none.
    size_t CountParams() const;
    // The item at `index`, its key and its value. All are empty past the last item.
    std::string GetItemAt(size_t index) const;
    std::string GetParamAt(size_t index) const;
    std::string GetValueAt(size_t index) const;

private:
    std::optional<std::string_view> FindValue(std::string_view key) const;
    std::string_view ItemAt(size_t index) const;
    size_t SeparatorIn(std::string_view item) const;
    std::string_view KeyOf(std::string_view item) const;
    std::string_view ValueOf(std::string_view item) const;

    std::string text_;
    char separator_ = ';';
    std::string keyValueSeparators_{kDefaultKeyValueSeparators};
};

// With no key/value separators, GetParamAt() simply gives the trimmed fields of a line.
using CHeaderParam = CKeyValueList;

// "yes" and "true" in any case, and every number but 0, are true. All else is false, "on" included.
bool ParseBoolValue(std::string_view text);

}  // namespace kwb
