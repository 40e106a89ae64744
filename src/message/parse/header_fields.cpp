#include "message/parse/header_fields.hpp"

namespace VORNSDK {
namespace {

constexpr std::array<std::string_view, HeaderFields::kFieldCount> kNames = {
    "subject", "from", "sender", "reply-to", "list-unsubscribe", "x-originating-ip", "mail-from", "envelope-sender"};

}  // namespace

HeaderFields::HeaderFields(const kwb::CHeaderBlock& headers) {
    for (const kwb::CHeaderIterator& header : headers) {
        if (header.HasName("received")) {
            received_.push_back(header);
            continue;
        }
        for (size_t field = 0; field < kNames.size(); ++field) {
            if (first_[field].AtEnd() && header.HasName(kNames[field])) first_[field] = header;
        }
    }
}

}  // namespace VORNSDK
