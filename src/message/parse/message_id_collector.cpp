#include "message/parse/message_id_collector.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"

namespace VORNSDK {
namespace {

constexpr std::string_view kHeaderName = "message-id";
// More than any real domain has, so one that is cut here matches none.
constexpr size_t kMaxDomainBytes = 1024;

}  // namespace

void CMessageIdCollector::Scan(std::string_view text) {
    for (const char c : text) state_ = Next(c);
}

CMessageIdCollector::State CMessageIdCollector::Next(char c) {
    if (state_ == State::InName) return NextInName(c);
    if (state_ == State::AfterId) {
        TakeDomain();
        return State::InName;
    }
    if (c == '\r' || c == '\n') return State::InName;
    if (state_ == State::BeforeId) return c == '<' ? State::InLocalPart : state_;
    if (c == '@') {
        domain_.clear();
        return State::InDomain;
    }
    return state_ == State::InDomain ? NextInDomain(c) : state_;
}

// A byte that breaks the name does not begin it anew.
CMessageIdCollector::State CMessageIdCollector::NextInName(char c) {
    nameMatched_ = kwb::ToLower(c) == kHeaderName[nameMatched_] ? nameMatched_ + 1 : 0;
    if (nameMatched_ < kHeaderName.size()) return State::InName;
    nameMatched_ = 0;
    return State::BeforeId;
}

CMessageIdCollector::State CMessageIdCollector::NextInDomain(char c) {
    if (c == '>') return State::AfterId;
    if (domain_.size() < kMaxDomainBytes) domain_ += c;
    return State::InDomain;
}

void CMessageIdCollector::TakeDomain() {
    const auto own =
        std::ranges::find_if(ownDomains_, [&](const auto& text) { return kwb::EqualsNoCase(text, domain_); });
    if (own != ownDomains_.end() && (!found_ || *own < *found_)) found_ = *own;
}

}  // namespace VORNSDK
