#pragma once

#include <optional>

#include "message/parse/body_sampler.hpp"
#include "message/parse/message_id_collector.hpp"
#include "message/parse/url_scanner.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// What is gathered from a message's own text. That of an attached ".eml" file reaches the rules, but not these.
struct TextCollectors {
    explicit TextCollectors(const CSettings& settings)
        : urls(settings.Categories().url.MaxValues(), settings.Ext().analysis.sdfDomains),
          sampler(settings.Categories().subjectBody) {}

    CMyURLScanner urls;
    BodySampler sampler;
    std::optional<CMessageIdCollector> messageIds;  // for a non-delivery report
};

}  // namespace VORNSDK
