#include "fuzz/fuzz_target.hpp"
#include "kwb/base/base64.hpp"
#include "settings/ticket_info.hpp"
#include "wire/reqio_exception.hpp"

// The input serves as a ticket, and as the fields behind a valid marker.
void Fuzz(std::string_view input) {
    for (const std::string& ticket : {std::string(input), kwb::Base64Encode("1;5A5A0001;" + std::string(input))}) {
        try {
            VORNSDK::CTicketInfo::Parse(ticket);
        } catch (const VORNSDK::reqio_exception&) {
        }
    }
}
