/*
 * Finds the text that an outbound message is counted under. The host's sender ID comes first, then
 * the configured header; the regular expression is applied to whichever was taken.
 */
#include "message/outbound/sender_text.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/net/email_address.hpp"
#include "kwb/net/parse_ipv4.hpp"
#include "kwb/text/pcre.hpp"
#include "message/model/message.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kAddressListFormat = 1;

// Takes the first relay address that is not on the ignore list, and gives an empty text when all
// are ignored.
std::string FirstForeignRelay(const CMessageSignature& signature) {
    const CIpIgnoreList& ignored = signature.Settings().Config().ipIgnoreList;
    for (const std::string& address : signature.relayAddresses) {
        if (!ignored.Contains(kwb::ParseIPv4(address).value)) return address;
    }
    return {};
}

std::string SenderInHeader(const CMessageSignature& signature, const OutboundConfig& config) {
    if (config.headerName.empty()) return {};
    if (kwb::EqualsNoCase(config.headerName, "Received")) return FirstForeignRelay(signature);

    std::string value = signature.headers.GetValue(config.headerName).value_or("");
    if (config.headerFormat != kAddressListFormat) return value;
    const auto address = kwb::ParseEmailAddress(value);
    // A header that does not parse as an address yields no sender, whereas in other formats the
    // raw value is used.
    return address ? address->localPart + '@' + address->domain : "";
}

}  // namespace

std::string FindSender(const CMessage& message, const CMessageSignature& signature) {
    const OutboundConfig& config = signature.Settings().Config().outbound;
    std::string sender = message.senderId.empty() ? SenderInHeader(signature, config) : message.senderId;
    if (!config.regex || !config.regex->HasGroups()) return sender;

    const kwb::CPCREMatch match = config.regex->MatchAt(sender);
    // Without a match the whole text stays, so the message is still counted.
    return match ? std::string(match.Group(1)) : sender;
}

}  // namespace VORNSDK
