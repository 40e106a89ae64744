#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/ref_count.hpp"
#include "message/model/spam_class.hpp"

namespace VORNSDK {

// What the Center said about one feature value. Immutable once it is shared.
struct CClassInternal : kwb::CRefCountNumber {
    uint8_t kind = 0;       // a FeatureKind or an AttachmentValueKind
    std::string value;      // the value's hash
    std::string reference;  // the Center's name for its answer
    uint32_t flags = 0;
    int64_t expiry = 0;   // stale from this second since 1970 on
    bool cached = false;  // this object came out of a cache
};

struct CSpamClassInternal : CClassInternal {
    SpamClass spamClass = SpamClass::Unknown;
    int32_t level = 0;  // in tenths
    int32_t ttd = 0;
    uint32_t centerValue = 0;
    float scorePart = 0;  // from the reputation of the sender's addresses

    float GetTotal() const { return static_cast<float>(static_cast<int64_t>(spamClass) * 100 + level) + scorePart; }
};

struct CVodClassInternal : CClassInternal {
    OutbreakClass outbreakClass = OutbreakClass::Unknown;
    VodLevel level = VodLevel::Unknown;

    float GetTotal() const { return static_cast<float>(level); }
};

// What the Center said about the message as a whole.
struct CMsgClassInternal {
    SpamClass spamClass = SpamClass::Unknown;
    VodLevel vodLevel = VodLevel::Unknown;
    uint32_t flags = 0;
    int32_t score = 0;
};

using SpamResult = kwb::CRefCount<const CSpamClassInternal>;
using VodResult = kwb::CRefCount<const CVodClassInternal>;

// What a message's class is computed from, besides the local rules. An empty member has no opinion.
struct KeyResults {
    SpamResult spam{};
    VodResult vod{};
    CMsgClassInternal message{};
};

inline SpamClass ClassOf(const SpamResult& spam) { return spam ? spam->spamClass : SpamClass::Unknown; }
inline VodLevel LevelOf(const VodResult& vod) { return vod ? vod->level : VodLevel::Unknown; }

// Of two equal results the earlier stays.
template <class Result>
bool IsBetterClassResult(const Result& candidate, const Result& best) {
    return candidate && (!best || candidate->GetTotal() > best->GetTotal());
}

}  // namespace VORNSDK
