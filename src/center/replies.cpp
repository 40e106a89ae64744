#include "center/replies.hpp"

#include <algorithm>

#include "kwb/text/header_iterator.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

// Keeps a copy of what it reads from another stream.
class CopyingStream final : public QVStream {
public:
    explicit CopyingStream(QVStream& source) : source_(source) {}

    size_t Read(void* buffer, size_t count) override {
        const size_t before = copy_.size();
        copy_.resize(before + std::min(count, source_.UnreadCount()));
        const size_t moved = source_.Read(copy_.data() + before, copy_.size() - before);
        copy_.resize(before + moved);
        if (buffer != nullptr) std::copy_n(copy_.data() + before, moved, static_cast<char*>(buffer));
        return moved;
    }
    size_t Write(const void*, size_t) override { return 0; }
    size_t UnreadCount() const override { return source_.UnreadCount(); }

    std::string TakeCopy() { return std::move(copy_); }

private:
    QVStream& source_;
    std::string copy_;
};

// The bytes of `count` items, each read once here to see that it is whole. An answer of the Center keeps them where
// they lie; any other stream gives a copy.
template <class Item>
HeldBytes HoldItems(QVStream& stream, uint32_t count, Item (*readItem)(QVStream&)) {
    auto* const reply = dynamic_cast<CReplyStream*>(&stream);
    if (reply == nullptr || reply->Owner() == nullptr) {
        CopyingStream copying(stream);
        for (uint32_t left = count; left > 0; --left) readItem(copying);
        auto copy = std::make_shared<const std::string>(copying.TakeCopy());
        return {.owner = copy, .bytes = *copy};
    }
    CReplyStream probe = *reply;
    for (uint32_t left = count; left > 0; --left) readItem(probe);
    return {.owner = reply->Owner(), .bytes = reply->ReadView(reply->UnreadCount() - probe.UnreadCount())};
}

// The count is only the Center's word, so no room is reserved for it: a false one runs into the end of the stream.
template <class Item>
CacheDelta<CDeltaItems<Item>> ReadDelta(QVStream& stream, Item (*readItem)(QVStream&)) {
    std::string syncPoint = ReadString16(stream);
    const uint32_t count = ReadNetUInt32(stream);
    return {std::move(syncPoint), CDeltaItems<Item>(HoldItems(stream, count, readItem), count, readItem)};
}

CClassKey ReadClassKey(QVStream& stream) {
    const uint8_t kind = ReadNetByte(stream);
    return {.kind = kind, .value = ReadString16(stream)};
}

CWebSecDeltaItem ReadWebSecDeltaItem(QVStream& stream) {
    std::string key = ReadString16(stream);
    return {.key = std::move(key), .reclassify = ReadNetByte(stream) != 0};
}

}  // namespace

AuthReply ReadAuthReply(QVStream& stream) {
    return {.ticket = ReadString16(stream),
            .lifetimeSeconds = ReadNetUInt32(stream),
            .parent = kwb::FindHeaderValue(ReadString16(stream), "parent", kwb::BlockStart::AtFirstLine).value_or("")};
}

AntiSpamCacheDelta ReadAntiSpamCacheDelta(QVStream& stream) { return ReadDelta(stream, ReadClassKey); }

WebSecCacheDelta ReadWebSecCacheDelta(QVStream& stream) { return ReadDelta(stream, ReadWebSecDeltaItem); }

IpRepCacheDelta ReadIpRepCacheDelta(QVStream& stream) {
    IpRepCacheDelta delta{ReadString16(stream), {}};
    for (uint32_t left = ReadNetUInt32(stream); left > 0; --left) delta.items += ReadString16(stream) + ',';
    return delta;
}

RuleInstanceReply ReadRuleInstance(QVStream& stream) {
    std::string headers = ReadString32(stream);
    HeldBytes data = ReadHeldBlock(stream);
    return {.headers = std::move(headers), .dataOwner = std::move(data.owner), .data = data.bytes};
}

}  // namespace VORNSDK
