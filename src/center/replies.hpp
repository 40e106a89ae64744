#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The corrections made since a sync point, and the sync point to ask with next time.
template <class Items>
struct CacheDelta {
    std::string syncPoint;
    Items items;
};

using AntiSpamCacheDelta = CacheDelta<std::vector<CClassKey>>;
using WebSecCacheDelta = CacheDelta<std::vector<CWebSecDeltaItem>>;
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
