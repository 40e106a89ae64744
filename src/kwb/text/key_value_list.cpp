#include "kwb/text/key_value_list.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/text/tokenizers.hpp"

namespace kwb {

CKeyValueList::CKeyValueList(std::string_view text, char separator, std::string_view keyValueSeparators)
    : text_(text), separator_(separator), keyValueSeparators_(keyValueSeparators) {}

std::optional<std::string> CKeyValueList::GetString(std::string_view key) const {
    const auto value = FindValue(key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<uint32_t> CKeyValueList::GetUnsigned(std::string_view key) const {
    const auto value = FindValue(key);
    return value ? std::optional(ParseUInt32(*value, kDetectBase)) : std::nullopt;
}

std::optional<int32_t> CKeyValueList::GetInt(std::string_view key) const {
    const auto value = FindValue(key);
    return value ? std::optional(ParseInt32(*value, kDetectBase)) : std::nullopt;
}

std::optional<bool> CKeyValueList::GetBool(std::string_view key) const {
    const auto value = FindValue(key);
    return value ? std::optional(ParseBoolValue(*value)) : std::nullopt;
}

std::optional<float> CKeyValueList::GetFloat(std::string_view key) const {
    const auto value = FindValue(key);
    return value ? std::optional(static_cast<float>(ParseDouble(*value))) : std::nullopt;
}

size_t CKeyValueList::CountParams() const {
    size_t count = 0;
    for (CParamTokenizer items(text_, separator_); items.Next();) ++count;
    return count;
}

std::string CKeyValueList::GetItemAt(size_t index) const { return std::string(ItemAt(index)); }

std::string CKeyValueList::GetParamAt(size_t index) const { return std::string(KeyOf(ItemAt(index))); }

std::string CKeyValueList::GetValueAt(size_t index) const { return std::string(ValueOf(ItemAt(index))); }

std::optional<std::string_view> CKeyValueList::FindValue(std::string_view key) const {
    CParamTokenizer items(text_, separator_);
    while (const auto item = items.Next()) {
        if (!item->empty() && EqualsNoCase(KeyOf(*item), key)) return ValueOf(*item);
    }
    return std::nullopt;
}

std::string_view CKeyValueList::ItemAt(size_t index) const {
    CParamTokenizer items(text_, separator_);
    while (const auto item = items.Next()) {
        if (index-- == 0) return *item;
    }
    return {};
}

// The separators are one or two bytes: a search for them with find_first_of makes a call for every byte of the item.
size_t CKeyValueList::SeparatorIn(std::string_view item) const {
    const auto isSeparator = [this](char c) {
        for (const char separator : keyValueSeparators_) {
            if (c == separator) return true;
        }
        return false;
    };
    const auto separator = std::find_if(item.begin(), item.end(), isSeparator);
    return separator == item.end() ? std::string_view::npos : static_cast<size_t>(separator - item.begin());
}

std::string_view CKeyValueList::KeyOf(std::string_view item) const {
    return TrimRight(item.substr(0, SeparatorIn(item)));
}

std::string_view CKeyValueList::ValueOf(std::string_view item) const {
    const size_t separator = SeparatorIn(item);
    if (separator == std::string_view::npos) return {};

    std::string_view value = TrimLeft(item.substr(separator + 1));
    if (value.starts_with('"')) value.remove_prefix(1);
    if (value.ends_with('"')) value.remove_suffix(1);
    return value;
}

bool ParseBoolValue(std::string_view text) {
    return EqualsNoCase(text, "yes") || EqualsNoCase(text, "true") || ParseInt32(text, kDetectBase) != 0;
}

}  // namespace kwb
