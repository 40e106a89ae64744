#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kwb/text/header_block.hpp"
#include "kwb/text/key_value_list.hpp"
#include "settings/common/text_set.hpp"

// Tables of keys and the members that they fill. A key that is absent leaves its member's default in place.
namespace VORNSDK {

// The Center's header lines, with the typed reads of kwb::CKeyValueList. Its numbers are always signed decimals,
// and its switches are numbers.
class CExtKeys {
public:
    explicit CExtKeys(std::string_view text) : headers_(text) {}

    const kwb::CHeaderBlock& Headers() const { return headers_; }

    std::optional<std::string> GetString(std::string_view key) const { return headers_.GetValue(key); }
    std::optional<int32_t> GetInt(std::string_view key) const;
    std::optional<uint32_t> GetUnsigned(std::string_view key) const { return GetInt(key); }
    std::optional<bool> GetBool(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;

private:
    kwb::CHeaderBlock headers_;
};

enum class KeyRule {
    AsGiven,
    ZeroIsAbsent,   // 0, or an empty text, leaves the default in place too.
    NumericSwitch,  // A switch that only a number turns on: "true" is 0.
};

// The member's type says how the value is read. A duration is a RepeatInterval; a set or vector is a comma list.
struct KeyRow {
    std::string_view key;
    std::variant<bool*, int32_t*, uint32_t*, float*, std::string*, std::optional<bool>*, std::optional<uint32_t>*,
                 std::optional<float>*, std::optional<std::string>*, std::chrono::seconds*, std::chrono::minutes*,
                 TextSet*, std::vector<uint32_t>*>
        member;
    KeyRule rule = KeyRule::AsGiven;
};

void ReadKey(const kwb::CKeyValueList& keys, const KeyRow& row);
void ReadKey(const CExtKeys& keys, const KeyRow& row);

template <class Keys>
void ReadKeys(const Keys& keys, std::span<const KeyRow> rows) {
    for (const KeyRow& row : rows) ReadKey(keys, row);
}

}  // namespace VORNSDK
