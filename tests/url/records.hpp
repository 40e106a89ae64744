#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/trace.hpp"

#include "standins/center/url_categories.hpp"
#include "tests/support/host_log.hpp"
#include "url/model/center_record.hpp"
#include "wire/protocol_stream.hpp"

namespace test {

// The family as the engine reads it off the wire.
inline VORNSDK::CenterRecord Receive(const standin::UrlFamily& family) {
    VORNSDK::CProtocolStream stream(family.Encode());
    return VORNSDK::ReadCenterRecord(stream);
}

inline VORNSDK::ParentRef Parent(const standin::UrlFamily& family) { return Receive(family).content.parent; }

// Forty counted repeats, which PCRE2 compiles as copies: 520 bytes of pattern that take some 60 KB compiled, near the
// most that a pattern of its size may take.
inline std::string CopiedPattern() {
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += R"((\d+\.){1,40})";
    return pattern;
}

inline VORNSDK::CWebSecUrlParser ParseUrl(std::string_view url) {
    static const VORNSDK::CEffectiveTldService suffixes("com\nuk\nco.uk\n");
    return {url, suffixes};
}

}  // namespace test
