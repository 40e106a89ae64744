#include "settings/common/key_table.hpp"

#include <utility>

#include "kwb/base/numbers.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "settings/common/interval.hpp"

namespace VORNSDK {

namespace {

// Reads one row. Each operator() says whether the key was there and has been stored.
template <class Keys>
class RowReader {
public:
    RowReader(const Keys& keys, const KeyRow& row) : keys_(keys), key_(row.key), rule_(row.rule) {}

    bool operator()(int32_t* member) const { return Store(keys_.GetInt(key_), member); }
    bool operator()(uint32_t* member) const { return Store(keys_.GetUnsigned(key_), member); }
    bool operator()(float* member) const { return Store(keys_.GetFloat(key_), member); }
    bool operator()(std::string* member) const { return Store(keys_.GetString(key_), member); }

    bool operator()(bool* member) const {
        return rule_ == KeyRule::NumericSwitch ? Store(keys_.GetUnsigned(key_), member)
                                               : Store(keys_.GetBool(key_), member);
    }

    template <class T>
    bool operator()(std::optional<T>* member) const {
        T value{};
        if (!(*this)(&value)) return false;
        *member = std::move(value);
        return true;
    }

    template <class Rep, class Period>
    bool operator()(std::chrono::duration<Rep, Period>* member) const {
        const std::optional<uint32_t> count = keys_.GetUnsigned(key_);
        if (count) *member = RepeatInterval<std::chrono::duration<Rep, Period>>(*count);
        return count.has_value();
    }

    bool operator()(TextSet* member) const {
        const std::optional<std::string> list = keys_.GetString(key_);
        if (!list) return false;
        const std::vector<std::string> fields = kwb::SplitEscapedList(*list);
        *member = TextSet(fields.begin(), fields.end());
        return true;
    }

    bool operator()(std::vector<uint32_t>* member) const {
        const std::optional<std::string> list = keys_.GetString(key_);
        if (!list) return false;
        member->clear();
        for (const auto& field : kwb::CEscapedTokenList(*list)) member->push_back(field.GetUInt());
        return true;
    }

private:
    template <class Value, class Member>
    bool Store(std::optional<Value> value, Member* member) const {
        if (!value || (rule_ == KeyRule::ZeroIsAbsent && *value == Value{})) return false;
        *member = static_cast<Member>(std::move(*value));
        return true;
    }

    const Keys& keys_;
    std::string_view key_;
    KeyRule rule_;
};

}  // namespace

std::optional<int32_t> CExtKeys::GetInt(std::string_view key) const {
    const std::optional<std::string> text = GetString(key);
    return text ? std::optional(kwb::ParseInt32(*text)) : std::nullopt;
}

std::optional<bool> CExtKeys::GetBool(std::string_view key) const {
    const std::optional<int32_t> number = GetInt(key);
    return number ? std::optional(*number != 0) : std::nullopt;
}

std::optional<float> CExtKeys::GetFloat(std::string_view key) const {
    const std::optional<std::string> text = GetString(key);
    return text ? std::optional(static_cast<float>(kwb::ParseDouble(*text))) : std::nullopt;
}

void ReadKey(const kwb::CKeyValueList& keys, const KeyRow& row) { std::visit(RowReader(keys, row), row.member); }

void ReadKey(const CExtKeys& keys, const KeyRow& row) { std::visit(RowReader(keys, row), row.member); }

}  // namespace VORNSDK
