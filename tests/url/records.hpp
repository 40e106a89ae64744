#pragma once

#include <string>

#include "standins/center/url_categories.hpp"
#include "url/model/center_record.hpp"
#include "wire/protocol_stream.hpp"

namespace test {

// The family as the engine reads it off the wire.
inline VORNSDK::CenterRecord Receive(const standin::UrlFamily& family) {
    VORNSDK::CProtocolStream stream(family.Encode());
    return VORNSDK::ReadCenterRecord(stream);
}

inline VORNSDK::ParentRef Parent(const standin::UrlFamily& family) { return Receive(family).content.parent; }

inline VORNSDK::CWebSecUrlParser ParseUrl(std::string_view url) {
    static const VORNSDK::CEffectiveTldService suffixes("com\nuk\nco.uk\n");
    return {url, suffixes};
}

}  // namespace test
