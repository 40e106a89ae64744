/*
 * Keeps a list of corrections for each of three caches and answers the operations that ask for
 * them. The lists only grow, so a length is enough to name a state: a delta holds what lies behind
 * the length that the request sends.
 */
#include "standins/center/cache_sync.hpp"

#include <algorithm>
#include <cstdlib>

namespace standin {
namespace {

Center::Operation SyncPointOf(const std::vector<std::string>& corrections) {
    // Refers to the list instead of copying it, so that corrections made after registration are
    // seen.
    return [&corrections](Call& call) { call.out.Text16(std::to_string(corrections.size())); };
}

Center::Operation DeltaOf(const std::vector<std::string>& corrections) {
    return [&corrections](Call& call) {
        const std::string& syncPoint = call.request.fields["syncPoint"] = call.in.Text16();
        // With three corrections, "1" yields the new point "3" and the last two entries. A point
        // past the end, such as "9", is cut to 3 and yields none.
        const size_t seen = std::min<size_t>(std::strtoul(syncPoint.c_str(), nullptr, 10), corrections.size());
        call.out.Text16(std::to_string(corrections.size())).U32(corrections.size() - seen);
        for (size_t i = seen; i < corrections.size(); ++i) call.out.Raw(corrections[i]);
    };
}

}  // namespace

CacheSync::CacheSync(Center& center) : center_(center) {
    center.Handle(Op::GetAntiSpamCacheSyncPoint, SyncPointOf(spam_));
    center.Handle(Op::GetAntiSpamCacheDelta, DeltaOf(spam_));
    center.Handle(Op::GetWebSecCacheSyncPoint, SyncPointOf(urls_));
    center.Handle(Op::GetWebSecCacheDelta, DeltaOf(urls_));
    center.Handle(Op::GetIpRepCacheDelta, DeltaOf(ips_));
}

void CacheSync::CorrectSpam(uint8_t kind, const std::string& key) { Add(spam_, Writer().U8(kind).Text16(key)); }

void CacheSync::CorrectUrl(const std::string& key, bool reclassify) { Add(urls_, Writer().Text16(key).U8(reclassify)); }

void CacheSync::CorrectIp(const std::string& item) { Add(ips_, Writer().Text16(item)); }

void CacheSync::Add(Corrections& corrections, const Writer& item) {
    // Operations run under this same lock, so an operation must not add corrections: it would wait
    // for itself.
    const auto lock = center_.Lock();
    corrections.push_back(item.Bytes());
}

}  // namespace standin
