/*
 * Turns the headers and envelope of a message into signature values: addresses and networks of the
 * sender and relays, the subject, the number of recipients and the keys of the sender's mail
 * addresses. A HeaderFeatures object lives for one call of Collect(), whose steps share the
 * envelope, the signature and a view of its header block. Envelope data serves as a fallback for
 * senders and is written back as headers at the end.
 */
#include "message/parse/header_features.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/base/string_map.hpp"
#include "kwb/base/wide.hpp"
#include "kwb/mime/encoded_words.hpp"
#include "kwb/net/address_keys.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/text/text_functions.hpp"
#include "kwb/text/tokenizers.hpp"
#include "message/model/message.hpp"
#include "message/parse/header_fields.hpp"
#include "message/parse/relays.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kCountRecipientsBit = 0x20;  // of OSCounters
constexpr std::string_view kRecipientHeaders[] = {"to", "cc", "bcc", "resent-to", "resent-cc", "resent-bcc"};

std::string Without(std::string_view characters, std::string_view text) {
    std::string kept(text);
    std::erase_if(kept, [&](char c) { return kwb::Contains(characters, c); });
    return kept;
}

std::string UnsubscribeAddress(std::string_view value) {
    constexpr std::string_view kMailto = "mailto:";
    // Takes "<mailto:a@b?subject=x>" to "a@b": the closing bracket goes, then all up to and
    // including "mailto:", then the parameters.
    std::string text = kwb::StripUtf8QMarkers(value);
    if (text.ends_with('>')) text.pop_back();
    if (const size_t mailto = text.find(kMailto); mailto != text.npos) text.erase(0, mailto + kMailto.size());
    return text.substr(0, text.find_first_of(",;?&"));
}

// Empty when the value yields no address keys, which CollectReplyTo() tests for.
std::u16string DomainOf(std::string_view value) {
    const auto keys = kwb::BuildEmailAddressKeys(value);
    return keys ? kwb::Utf8ToWide(keys->domain) : u"";
}

class HeaderFeatures {
public:
    HeaderFeatures(CEnvelope& envelope, CMessageSignature& signature)
        : envelope_(envelope), signature_(signature), settings_(signature.Settings()), fields_(signature.headers) {}

    void Collect() {
        // The order of the steps matters. This one normalizes the sender's IP that
        // AppendEnvelope() writes out, and CollectSubject() has to decide whether the message is a
        // non-delivery report before AddSenderAddress() first builds keys.
        CollectAddresses();
        CollectSubject();
        if (settings_.Config().outbound.counters & kCountRecipientsBit) CountRecipients();
        // The result is carried to the last step, as only a MAIL FROM that was needed here becomes
        // a header.
        const bool usedMailFrom = CollectSenders();
        CollectReplyTo();
        AppendEnvelope(usedMailFrom);
    }

private:
    void CollectAddresses();
    void CollectNetworks(std::string_view address);
    void CollectSubject();
    void CountRecipients();
    // True when no header but From named the sender, so that the envelope had to.
    bool CollectSenders();
    void CollectReplyTo();
    bool AddSenderAddress(std::string_view value, std::string_view prefix = {});
    // Comes last, as it changes the block that `fields_` points into.
    void AppendEnvelope(bool withMailFrom);

    CEnvelope& envelope_;
    CMessageSignature& signature_;
    const CSettings& settings_;
    const HeaderFields fields_;
};

// A relay that takes the sender's place gets no value of its own.
void HeaderFeatures::CollectAddresses() {
    std::string& sender = envelope_.senderIp;
    // Changes the caller's envelope: an address that can't be normalized becomes empty there too.
    sender = kwb::NormalizeIPAddress(sender).value_or("");
    signature_.AddValue(FeatureKind::SenderIP, sender);

    std::vector<std::string>& relays = signature_.relayAddresses;
    relays = CollectReceivedIPs(fields_, settings_.Config(), sender);
    // The prefix keeps an address seen as a relay apart from the same address seen as the sender.
    // Networks get "2_" for the same reason.
    for (const std::string& relay : relays) signature_.AddValue(FeatureKind::SenderIP, "1_" + relay);

    CollectNetworks(sender);
    for (const std::string& relay : relays) CollectNetworks(relay);
    // The sender joins the list only after both loops, or it would get a relay's value and have
    // its networks collected twice.
    if (!sender.empty()) relays.push_back(sender);
}

void HeaderFeatures::CollectNetworks(std::string_view address) {
    // Only IPv6 addresses hold a colon, so IPv4 ones give no networks.
    if (!kwb::Contains(address, ':')) return;
    std::vector<std::string> networks;
    kwb::AddIPv6Prefixes(address, settings_.Ext().analysis.ipv6SenderIpMasks, networks);
    for (const std::string& network : networks) signature_.AddValue(FeatureKind::SenderIP, "2_" + network);
}

void HeaderFeatures::CollectSubject() {
    const std::string value = fields_.Value(HeaderFields::Subject);
    signature_.emptySubject = kwb::Trim(value).empty();
    // A blank subject gives no values and never marks the message as a non-delivery report.
    if (signature_.emptySubject) return;

    std::u16string& subject = signature_.subject;
    subject = kwb::DecodeHeaderText(kwb::Trim(value));
    // A length of zero means that no prefix matched. Otherwise the mere presence of `ndr` marks
    // the message as a non-delivery report for the later steps, and the prefix is cut off so that
    // the values come from the rest of the subject.
    if (const size_t prefixLength = settings_.MatchSubjectPrefix(subject)) {
        signature_.ndr.emplace();
        subject.erase(0, prefixLength);
    }
    for (const FeatureKind kind : {FeatureKind::Subject, FeatureKind::ApxSubject}) {
        settings_.Categories().ForKind(kind).Interpolate(subject, signature_.Values(kind));
    }
}

void HeaderFeatures::CountRecipients() {
    // A set, so that an address named in several headers counts once.
    kwb::CStringSet addresses;
    for (const std::string_view name : kRecipientHeaders) {
        const std::string value = signature_.headers.GetValue(name).value_or("");
        kwb::CStrTok words(value, "\r\n, \t");
        while (const auto word = words.Next()) {
            // Splitting at blanks and commas breaks display names into words, which are passed
            // over for lack of an "@". The brackets and quotes go so that spellings agree: "Info
            // <a@b>, a@b" counts as one recipient.
            if (kwb::Contains(*word, '@')) addresses.insert(Without("<>\"'", *word));
        }
    }
    signature_.recipientCount = static_cast<uint16_t>(addresses.size());
}

bool HeaderFeatures::CollectSenders() {
    const bool hasSender = AddSenderAddress(fields_.Value(HeaderFields::Sender));
    // The result is left unused on purpose: From adds its values, but doesn't keep the fallbacks
    // below from being tried.
    AddSenderAddress(fields_.Value(HeaderFields::From));
    // List-Unsubscribe is looked at only when Sender gave no address, and the envelope only when
    // both failed.
    if (hasSender || AddSenderAddress(UnsubscribeAddress(fields_.Value(HeaderFields::ListUnsubscribe)))) return false;
    AddSenderAddress(envelope_.mailFrom);
    // True for any envelope address that isn't empty, even one that gave no keys.
    return !envelope_.mailFrom.empty();
}

void HeaderFeatures::CollectReplyTo() {
    const std::optional<std::string>& prefix = settings_.Ext().analysis.replyToPrefix;
    // Without a prefix in the settings, Reply-To is not evaluated at all.
    if (!prefix) return;
    const std::string replyTo = fields_.Value(HeaderFields::ReplyTo);
    const std::string from = fields_.Value(HeaderFields::From);
    if (replyTo.empty() || from.empty()) return;
    const std::u16string domain = DomainOf(replyTo);
    // Only a reply address that leads to another domain is worth a value. If From is present but
    // has no readable domain, its side is empty and the two count as different.
    if (!domain.empty() && domain != DomainOf(from)) AddSenderAddress(replyTo, *prefix);
}

// The sender of a non-delivery report is some mail server, of which only the domain says anything.
bool HeaderFeatures::AddSenderAddress(std::string_view value, std::string_view prefix) {
    if (value.empty()) return false;
    // The last argument tells whether this is a non-delivery report, so `ndr` has to be settled by
    // now.
    const auto keys = kwb::BuildEmailAddressKeys(value, prefix, signature_.ndr.has_value());
    if (!keys) return false;
    signature_.AddValue(FeatureKind::From, keys->address);
    signature_.AddValue(FeatureKind::Domain, keys->domain);
    return true;
}

void HeaderFeatures::AppendEnvelope(bool withMailFrom) {
    // Both questions are answered before the first Append(), since that changes the block that
    // `fields_` looks into. Headers that the message already has are not added a second time.
    const bool needsMailFrom = withMailFrom && !fields_.Has(HeaderFields::MailFrom);
    const bool needsSender = !fields_.Has(HeaderFields::EnvelopeSender);
    // A line break in the address would forge further headers.
    if (needsMailFrom) signature_.headers.Append("Mail-From", Without("\r\n", envelope_.mailFrom));
    if (needsSender) signature_.headers.Append("Envelope-Sender", envelope_.senderIp);
}

}  // namespace

// Besides filling the signature, this leaves the normalized sender IP in the caller's envelope.
void CollectHeaderFeatures(CEnvelope& envelope, CMessageSignature& signature) {
    HeaderFeatures(envelope, signature).Collect();
}

}  // namespace VORNSDK
