#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/common/text_set.hpp"

namespace VORNSDK {

// Looks through a non-delivery report, which comes in pieces, for a quoted Message-ID from one of the host's own
// domains: the proof that the bounced message was really sent from here.
class CMessageIdCollector {
public:
    // `ownDomains` must outlive the collector.
    explicit CMessageIdCollector(const TextSet& ownDomains) : ownDomains_(ownDomains) {}

    void Scan(std::string_view text);

    // The first in byte order of the own domains that were found, in any case.
    const std::optional<std::string>& Found() const { return found_; }

private:
    enum class State { InName, BeforeId, InLocalPart, InDomain, AfterId };

    State Next(char c);
    State NextInName(char c);
    State NextInDomain(char c);
    void TakeDomain();

    const TextSet& ownDomains_;
    State state_ = State::InName;
    size_t nameMatched_ = 0;
    std::string domain_;
    std::optional<std::string> found_;
};

}  // namespace VORNSDK
