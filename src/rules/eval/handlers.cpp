/*
 * Answers the eval tests that look at headers, sizes and part types. FindHandler turns a handler
 * name into a row of a constant table. The header tests hang on their rows as function pointers,
 * while sizes, HTML parts and body domains have functions of their own. Nothing is kept here
 * between calls: the running counts of a message live in the caller's PartCounts.
 */
#include "rules/eval/handlers.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/address_keys.hpp"

namespace VORNSDK::SAUtility {
namespace {

constexpr uint32_t kBytesPerKiB = 1024;
constexpr std::string_view kSenderHeaders[] = {"From", "envelope-sender", "Resent-Sender", "X-Envelope-From"};

// Empty when the first header of that name is missing or holds no address.
std::string GetSenderDomain(const kwb::CHeaderBlock& headers, std::string_view name) {
    // A rule without this argument passes an empty name, which is answered without a lookup.
    const auto value = name.empty() ? std::nullopt : headers.GetValue(name);
    if (!value) return {};
    auto keys = kwb::BuildEmailAddressKeys(*value, {}, /*domainOnly=*/true);
    return keys ? std::move(keys->domain) : std::string();
}

// A byte from 0x80 up spoils the subject just as a lower-case letter does. "SALE 50%" passes;
// "100%" and a missing subject fail for want of a capital.
bool IsSubjectAllCaps(const HeaderQuery& query) {
    const std::string subject = query.headers.GetValue("Subject").value_or("");
    const auto spoils = [](char c) { return kwb::IsLower(c) || static_cast<unsigned char>(c) >= 0x80; };
    return std::ranges::none_of(subject, spoils) && std::ranges::any_of(subject, kwb::IsUpper);
}

// The Center's rule sets give this handler no test to make: its rules hit whenever they run, and their scores reckon
// with that. Log readers know it by this line, whose last word is part of the text, not a note of work left undone.
constexpr char kContentTypeOnlyTrace[] = "[%s:%d] [Execute()] MIME_HEADER_CTYPE_ONLY::Execute TODO";

bool IsContentTypeOnly(const HeaderQuery&) {
    kwb::KwbTrace(kContentTypeOnlyTrace, KWB_HERE);
    return true;
}

bool HeaderExists(const HeaderQuery& query) { return query.headers.Has(query.arguments.first); }

// A header without an address gives the empty domain, which is never in the set, so the answer is
// then false.
bool IsFreemailDomain(const HeaderQuery& query) {
    return query.freemail.IsFreemail(GetSenderDomain(query.headers, query.arguments.first));
}

// The free-mail configuration holds neither expressions nor exceptions.
bool Never(const HeaderQuery&) { return false; }

bool DomainsDiffer(const HeaderQuery& query) {
    const std::string first = GetSenderDomain(query.headers, query.arguments.first);
    const std::string second = GetSenderDomain(query.headers, query.arguments.second);
    return !first.empty() && !second.empty() && first != second;
}

bool IsFromFreemail(const HeaderQuery& query) {
    // A Resent-From with an address decides alone, even when its domain is not in the set; the
    // other headers are read only without it.
    if (const std::string resender = GetSenderDomain(query.headers, "Resent-From"); !resender.empty())
        return query.freemail.IsFreemail(resender);
    return std::ranges::any_of(kSenderHeaders, [&](std::string_view name) {
        return query.freemail.IsFreemail(GetSenderDomain(query.headers, name));
    });
}

// Rows without a function leave testHeaders null, so look at the kind before calling it.
constexpr Eval kHandlers[] = {
    {"SUBJ_ALL_CAPS", Kind::Header, IsSubjectAllCaps},
    {"MIME_HEADER_CTYPE_ONLY", Kind::Header, IsContentTypeOnly},
    {"MIME_HTML_ONLY", Kind::ContentType},
    {"HEADER_EXISTS_HANDLER", Kind::HeaderExists, HeaderExists},
    {"REGEX_HEADER_HANDLER", Kind::HeaderRegex},
    {"REGEX_URI_HANDLER", Kind::UriRegex},
    {"FREEMAIL_DOMAINS", Kind::Header, IsFreemailDomain},
    {"FREEMAIL_DOMAINSRE", Kind::Header, Never},
    {"FREEMAIL_WHITELIST", Kind::Header, Never},
    {"FREEMAIL_DIFF_FREEMAILS", Kind::Header, DomainsDiffer},
    {"FREEMAIL_DIFF_FREEMAILS_HEADER_BODY", Kind::FreemailBody},
    {"FREEMAIL_FROM", Kind::Header, IsFromFreemail},
    {"MSG_SIZE", Kind::MessageSize},
    {"MSG_TEXT_SIZE", Kind::TextSize},
    {"MSG_MAX_PART_SIZE", Kind::LargestPartSize},
};

}  // namespace

const Eval* FindHandler(std::string_view name) {
    const Eval* found = std::ranges::find(kHandlers, name, &Eval::name);
    return found == std::end(kHandlers) ? nullptr : found;
}

bool CompareSize(uint32_t size, Arguments arguments) {
    const auto [operation, limitText] = arguments;
    if (operation.empty() || limitText.empty()) return false;
    // An unknown operation is only traced here. The number is still checked, and the last line
    // then fits neither sign and gives false.
    if (operation != ">" && operation != "<") {
        kwb::KwbTrace("[%s:%d] [Execute()] MSG_SIZE::Execute invalid operation (should be < or >) %.*s", KWB_HERE,
                      KWB_SV(operation));
    }
    if (!std::ranges::all_of(limitText, kwb::IsDigit)) {
        kwb::KwbTrace("[%s:%d] [Execute()] MSG_SIZE::Execute invalid number %.*s", KWB_HERE, KWB_SV(limitText));
        return false;
    }
    const uint32_t limit = kwb::ParseUInt32(limitText) * kBytesPerKiB;  // wraps from 4 GiB on
    // Both comparisons are strict: with the limit "2", a size of 2048 bytes is neither above nor
    // below.
    return (operation == ">" && size > limit) || (operation == "<" && size < limit);
}

// The final call judges the counts of the calls before it and does not add its own type. A
// multipart/alternative part, then text/html, then the final call leave html at 1 and otherText at
// 0, which is true; a text/plain part in between makes it false.
bool IsHtmlOnly(PartCounts& parts, bool isFinal, std::string_view type, std::string_view subtype) {
    if (parts.decided) return false;
    const bool isText = kwb::Contains(type, "text");
    const bool isHtml = isText && kwb::Contains(subtype, "html");
    // Only the first call can decide at once. From then on `decided` makes further calls return
    // false, so such a message is reported once.
    if (++parts.seen == 1 && isHtml) return parts.decided = true;
    if (isFinal) {
        const PartCounts counted = std::exchange(parts, {});
        return counted.html > 0 && counted.otherText == 0;
    }
    if (isText) ++(isHtml ? parts.html : parts.otherText);
    return false;
}

SenderDomains ReadSenderDomains(const kwb::CHeaderBlock& headers) {
    return {.from = GetSenderDomain(headers, "From"), .replyTo = GetSenderDomain(headers, "Reply-To")};
}

// The body domain and a sender domain must both be in the set and differ from each other. One such
// sender is enough, so a From equal to the body domain does not rule out a hit through Reply-To.
bool IsOtherFreemail(std::string_view bodyDomain, const SenderDomains& senders, const CFreemailDomains& freemail) {
    const auto differs = [&](const std::string& sender) { return sender != bodyDomain && freemail.IsFreemail(sender); };
    return freemail.IsFreemail(bodyDomain) && (differs(senders.from) || differs(senders.replyTo));
}

}  // namespace VORNSDK::SAUtility
