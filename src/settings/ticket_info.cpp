#include "settings/ticket_info.hpp"

#include <algorithm>
#include <optional>

#include "kwb/base/ascii.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/singleton.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {

namespace {

enum class Form { Hex, SignedHex, Decimal, Flag, Text, PaddedText };

struct FieldSpec {
    Form form = Form::Hex;
    size_t width = 8;  // The most digits of a hexadecimal number, or the characters of a text.
    int64_t fallback = 0;
};

constexpr FieldSpec Hex(int64_t fallback) { return {.fallback = fallback}; }
constexpr FieldSpec ShortHex(int64_t fallback) { return {.width = 4, .fallback = fallback}; }
constexpr FieldSpec Text(size_t width) { return {.form = Form::Text, .width = width}; }
constexpr FieldSpec PaddedText(size_t width) { return {.form = Form::PaddedText, .width = width}; }

constexpr FieldSpec kSignedHex = {.form = Form::SignedHex};
constexpr FieldSpec kDecimal = {.form = Form::Decimal};
constexpr FieldSpec kFlag = {.form = Form::Flag, .width = 1, .fallback = 1};

constexpr std::array<FieldSpec, CTicketInfo::kFieldCount> kFields = {
    Hex(0),           // 1
    Hex(0),           // 2, the marker
    kDecimal,         // 3
    kSignedHex,       // 4
    Hex(0xFFFFFFFF),  // 5
    Hex(0xFFFFFFFF),  // 6
    Hex(9),           // 7
    kFlag,            // 8
    Hex(100),         // 9
    Hex(100),         // 10
    Hex(0),           // 11
    kFlag,            // 12
    Hex(0xFFFF),      // 13
    kFlag,            // 14
    Hex(0),           // 15
    Hex(0),           // 16
    Hex(0),           // 17
    Text(27),         // 18
    Hex(0),           // 19
    Hex(0),           // 20
    PaddedText(15),   // 21
    Hex(0),           // 22
    Hex(0),           // 23
    ShortHex(128),    // 24
    Hex(0),           // 25
    Hex(0),           // 26
    Hex(0),           // 27
    Hex(0),           // 28
    Hex(0),           // 29
    PaddedText(220),  // 30
    Hex(0),           // 31
    kDecimal,         // 32
};

// Tickets have grown by groups of fields.
constexpr size_t kIssuedLengths[] = {4, 8, 10, 11, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29, 30, 31, 32};
constexpr size_t kMarkerPosition = 2;
constexpr size_t kIdleTickets = 100;

// A child that fork() made gets its own, as a thread of the parent may have held the lock.
struct TicketPool : kwb::CObjectPool<CTicketInfo> {
    TicketPool() : CObjectPool(kIdleTickets) {}
};

// Each of these consumes one field, or gives nothing when the text does not begin with one.

std::optional<int64_t> TakeDecimal(std::string_view& rest) {
    const kwb::Scanned<int32_t> number = kwb::ScanInt32(rest);
    rest.remove_prefix(number.length);
    return number.length == 0 ? std::nullopt : std::optional<int64_t>(number.value);
}

std::optional<int64_t> TakeHex(std::string_view& rest, const FieldSpec& spec) {
    rest = kwb::TrimLeft(rest, kwb::IsSpace);
    const kwb::Scanned<uint32_t> number = kwb::ScanUInt32(rest.substr(0, spec.width), 16);
    rest.remove_prefix(number.length);
    if (number.length == 0) return std::nullopt;
    return spec.form == Form::SignedHex ? int64_t{static_cast<int32_t>(number.value)} : int64_t{number.value};
}

// A text that the end of the ticket cuts short still counts.
std::optional<std::string_view> TakeCharacters(std::string_view& rest, const FieldSpec& spec) {
    if (rest.empty()) return std::nullopt;
    const std::string_view characters = rest.substr(0, spec.width);
    rest.remove_prefix(characters.size());
    return spec.form == Form::PaddedText ? kwb::TrimRight(characters) : characters;
}

std::optional<int64_t> TakeNumber(std::string_view& rest, const FieldSpec& spec) {
    if (spec.form == Form::Decimal) return TakeDecimal(rest);
    if (spec.form != Form::Flag) return TakeHex(rest, spec);
    const std::optional<std::string_view> flag = TakeCharacters(rest, spec);
    return flag ? std::optional<int64_t>(*flag != "0") : std::nullopt;
}

}  // namespace

kwb::CSmartPtr<const CTicketInfo> CTicketInfo::Parse(std::string_view ticketText) {
    kwb::CSmartPtr<CTicketInfo> ticket = kwb::KWBForkSingleton<TicketPool>::Instance().Acquire();
    ticket->ticketText_ = ticketText;
    const size_t length = ticket->ScanFields(kwb::UpToNul(kwb::kStandardBase64.Decode(ticketText)));
    if (!std::ranges::binary_search(kIssuedLengths, length) || ticket->Number(kMarkerPosition) != kMarker) {
        throw reqio_exception(reqio_exception::kInvalidTicket, "Invalid ticket");
    }
    for (size_t index = length; index < kFieldCount; ++index) ticket->fields_[index].number = kFields[index].fallback;
    return ticket;
}

void CTicketInfo::Clear() {
    ticketText_.clear();
    fields_.fill({});
}

// Returns how many fields there were before the first that does not fit its form.
size_t CTicketInfo::ScanFields(std::string_view decoded) {
    for (size_t index = 0; index < kFieldCount; ++index) {
        const FieldSpec& spec = kFields[index];
        if (spec.form == Form::Text || spec.form == Form::PaddedText) {
            const std::optional<std::string_view> text = TakeCharacters(decoded, spec);
            if (!text) return index;
            fields_[index].text = *text;
        } else {
            const std::optional<int64_t> number = TakeNumber(decoded, spec);
            if (!number) return index;
            fields_[index].number = *number;
        }
        if (!decoded.starts_with(';')) return index + 1;
        decoded.remove_prefix(1);
    }
    return kFieldCount;
}

}  // namespace VORNSDK
