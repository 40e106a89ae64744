#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "kwb/base/string_map.hpp"

namespace VORNSDK {

// The rules of one rule set in the order of arrival. `Record` is a RuleRecord or derives from it.
template <class Record>
class RuleList {
public:
    // A later rule takes its name over from an earlier one; both stay in the list.
    void Add(Record record) {
        positions_[record.name] = records_.size();
        records_.push_back(std::move(record));
    }

    // Room for `more` rules, so that a set taken in whole does not hold its rules twice over while the list grows.
    void Reserve(size_t more) { records_.reserve(records_.size() + more); }

    // Null for an unknown name. Valid until the next Add.
    Record* Find(std::string_view name) {
        const auto found = positions_.find(name);
        return found == positions_.end() ? nullptr : &records_[found->second];
    }

    const Record& operator[](size_t position) const { return records_[position]; }
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::vector<Record> records_;
    kwb::CStaticHashMap<size_t> positions_;
};

// The rule sets of one engine, by scan mode.
template <class Set>
using SetsByScanMode = std::map<int32_t, std::shared_ptr<Set>>;

}  // namespace VORNSDK
