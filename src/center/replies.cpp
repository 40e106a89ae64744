#include "center/replies.hpp"

#include "kwb/text/header_iterator.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

// The count is only the Center's word, so no room is reserved for it: a false one runs into the end of the stream.
template <class Delta, class ReadItem>
Delta ReadDelta(QVStream& stream, ReadItem readItem) {
    Delta delta{ReadString16(stream), {}};
    for (uint32_t left = ReadNetUInt32(stream); left > 0; --left) readItem(delta.items);
    return delta;
}

}  // namespace

AuthReply ReadAuthReply(QVStream& stream) {
    return {.ticket = ReadString16(stream),
            .lifetimeSeconds = ReadNetUInt32(stream),
            .parent = kwb::FindHeaderValue(ReadString16(stream), "parent").value_or("")};
}

AntiSpamCacheDelta ReadAntiSpamCacheDelta(QVStream& stream) {
    return ReadDelta<AntiSpamCacheDelta>(stream, [&](std::vector<CClassKey>& items) {
        items.push_back({.kind = ReadNetByte(stream), .value = ReadString16(stream)});
    });
}

WebSecCacheDelta ReadWebSecCacheDelta(QVStream& stream) {
    return ReadDelta<WebSecCacheDelta>(stream, [&](std::vector<CWebSecDeltaItem>& items) {
        items.push_back({.key = ReadString16(stream), .reclassify = ReadNetByte(stream) != 0});
    });
}

IpRepCacheDelta ReadIpRepCacheDelta(QVStream& stream) {
    return ReadDelta<IpRepCacheDelta>(stream, [&](std::string& items) { items += ReadString16(stream) + ','; });
}

RuleInstanceReply ReadRuleInstance(QVStream& stream) {
    std::string headers = ReadString32(stream);
    HeldBytes data = ReadHeldBlock(stream);
    return {.headers = std::move(headers), .dataOwner = std::move(data.owner), .data = data.bytes};
}

}  // namespace VORNSDK
