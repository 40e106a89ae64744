#pragma once

#include <array>
#include <string>
#include <vector>

#include "kwb/text/header_block.hpp"

namespace VORNSDK {

// The headers that features are made of, found in one walk over a block, which must outlive this unchanged.
class HeaderFields {
public:
    enum Field {
        Subject,
        From,
        Sender,
        ReplyTo,
        ListUnsubscribe,
        OriginatingIp,
        MailFrom,
        EnvelopeSender,
        kFieldCount
    };

    explicit HeaderFields(const kwb::CHeaderBlock& headers);

    bool Has(Field field) const { return !first_[field].AtEnd(); }
    // Of the first such header; empty when there is none.
    std::string Value(Field field) const { return Has(field) ? first_[field].GetValue() : ""; }
    const std::vector<kwb::CHeaderIterator>& Received() const { return received_; }

private:
    std::array<kwb::CHeaderIterator, kFieldCount> first_;
    std::vector<kwb::CHeaderIterator> received_;
};

}  // namespace VORNSDK
