#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/object_pool.hpp"

namespace VORNSDK {

// The ticket that the Center issues at login: base64 of up to 32 fields separated by ";". Their meaning is the
// Center's business, so they go by position, from 1.
class CTicketInfo : public kwb::CRefCountPooledObject {
public:
    static constexpr uint32_t kMarker = 0x5A5A0001;
    static constexpr size_t kFieldCount = 32;

    // Fields that a shorter ticket lacks take their defaults. Raises reqio_exception kInvalidTicket unless the
    // number of fields is one that some Center issues and field 2 is the marker.
    static kwb::CSmartPtr<const CTicketInfo> Parse(std::string_view ticketText);

    const std::string& TicketText() const { return ticketText_; }
    // A numeric field; 0 or 1 for a flag.
    int64_t Number(size_t position) const { return fields_.at(position - 1).number; }
    // One of the text fields 18, 21 and 30.
    const std::string& Text(size_t position) const { return fields_.at(position - 1).text; }

    // For the pool, before it hands a record out again.
    void Clear();

private:
    struct Field {
        int64_t number = 0;
        std::string text;
    };

    size_t ScanFields(std::string_view decoded);

    std::string ticketText_;
    std::array<Field, kFieldCount> fields_;
};

}  // namespace VORNSDK
