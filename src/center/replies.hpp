#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wire/primitives.hpp"
#include "wire/reply_stream.hpp"
#include "wire/stream.hpp"

// What the Center answers to the session's own operations, and the readers of these reply bodies.
namespace VORNSDK {

struct AuthReply {
    std::string ticket;
    uint32_t lifetimeSeconds = 0;
    std::string parent;
};

// Names one entry of the anti-spam result cache.
struct CClassKey {
    uint8_t kind = 0;
    std::string value;

    bool operator==(const CClassKey&) const = default;
};

struct CWebSecDeltaItem {
    std::string key;
    bool reclassify = false;

    bool operator==(const CWebSecDeltaItem&) const = default;
};

// The items of a delta, left in the Center's answer and decoded one at a time as they are visited: a delta of
// millions of short items costs the bytes that carry them, not a string each. All of them were read once before the
// list was made, so visiting cannot fail.
template <class Item>
class CDeltaItems {
public:
    using value_type = Item;
    using ReadItem = Item (*)(QVStream&);

    class const_iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        const_iterator(std::string_view bytes, uint32_t left, ReadItem read) : rest_(bytes), left_(left), read_(read) {
            ReadCurrent();
        }

        const Item& operator*() const { return current_; }
        const Item* operator->() const { return &current_; }
        const_iterator& operator++() {
            --left_;
            ReadCurrent();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return left_ == other.left_; }

    private:
        void ReadCurrent() {
            if (left_ > 0) current_ = read_(rest_);
        }

        CReplyStream rest_{{}};
        uint32_t left_ = 0;
        ReadItem read_ = nullptr;
        Item current_{};
    };
    using iterator = const_iterator;

    CDeltaItems() = default;
    CDeltaItems(HeldBytes bytes, uint32_t count, ReadItem read)
        : bytes_(std::move(bytes)), count_(count), read_(read) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const_iterator begin() const { return {bytes_.bytes, count_, read_}; }
    const_iterator end() const { return {}; }

private:
    HeldBytes bytes_{};
    uint32_t count_ = 0;
    ReadItem read_ = nullptr;
};

// The corrections made since a sync point, and the sync point to ask with next time.
template <class Items>
struct CacheDelta {
    std::string syncPoint;
    Items items;
};

using AntiSpamCacheDelta = CacheDelta<CDeltaItems<CClassKey>>;
using WebSecCacheDelta = CacheDelta<CDeltaItems<CWebSecDeltaItem>>;
using IpRepCacheDelta = CacheDelta<std::string>;  // Each item is followed by a comma.

// Headers and data are empty when the Center refused, which `status` then explains. The data, up to a rule set's
// full size, is left in the answer that `dataOwner` keeps.
struct RuleInstanceReply {
    uint32_t status = 0;
    std::string statusText{};
    std::string headers{};
    std::shared_ptr<const void> dataOwner{};
    std::string_view data{};
};

AuthReply ReadAuthReply(QVStream& stream);
AntiSpamCacheDelta ReadAntiSpamCacheDelta(QVStream& stream);
WebSecCacheDelta ReadWebSecCacheDelta(QVStream& stream);
IpRepCacheDelta ReadIpRepCacheDelta(QVStream& stream);
RuleInstanceReply ReadRuleInstance(QVStream& stream);

}  // namespace VORNSDK
