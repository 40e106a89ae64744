#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace VORNSDK::rules::ragel {

// 32-bit little-endian numbers, read where they lie. Valid as long as the bytes are.
class NumberView {
public:
    struct Iterator {
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;

        int32_t operator*() const {
            static_assert(std::endian::native == std::endian::little);
            int32_t value;
            std::memcpy(&value, at, sizeof value);  // one load, wherever the number lies
            return value;
        }
        Iterator& operator++() {
            at += sizeof(int32_t);
            return *this;
        }
        Iterator operator++(int) {
            const Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator&) const = default;

        const char* at = nullptr;
    };

    NumberView() = default;
    // `bytes` holds `size` numbers.
    NumberView(const char* bytes, size_t size) : bytes_(bytes), size_(size) {}

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int32_t operator[](size_t index) const { return *Iterator{bytes_ + index * sizeof(int32_t)}; }
    NumberView subview(size_t first, size_t count) const { return {bytes_ + first * sizeof(int32_t), count}; }
    Iterator begin() const { return {bytes_}; }
    Iterator end() const { return {bytes_ + size_ * sizeof(int32_t)}; }

private:
    const char* bytes_ = nullptr;
    size_t size_ = 0;
};

// A deterministic state machine as the Center sends it, viewed in place in its data file. State 0 is the start.
//
// Each state owns a run of keys (its sorted single keys, then its sorted low-high pairs) and a run of slots in
// `indices`: one per single key, one per pair, and one for every other byte. A slot names a transition.
struct Tables {
    NumberView actions;  // lists: a count, then that many action numbers
    NumberView keyOffsets;
    std::span<const int8_t> keys;
    NumberView singleLengths;
    NumberView rangeLengths;
    NumberView indexOffsets;
    NumberView indices;
    NumberView targets;            // per transition; a negative state stops the machine
    NumberView transitionActions;  // per transition: where its list starts in `actions`, 0 for none
    // Whatever holds the bytes that the views read (the content of the file, shared or copied), when the tables keep
    // them; null when somebody else does.
    std::shared_ptr<const void> file;

    size_t StateCount() const;

    // True when state 0 exists and no number leads out of a table. The two lookups below rely on it.
    bool IsConsistent() const;
    size_t TransitionOf(int32_t state, int8_t byte) const;
    NumberView ActionsOf(size_t transition) const;
};

}  // namespace VORNSDK::rules::ragel
