#pragma once

#include <cstdint>
#include <string_view>

#include "kwb/text/header_block.hpp"
#include "rules/eval/freemail_domains.hpp"
#include "rules/eval/handler_state.hpp"

// The tests that an eval rule can name. They keep no state, so all messages share them.
namespace VORNSDK::SAUtility {

// Which pass runs a handler, and how its record is laid out.
enum class Kind : uint8_t {
    Header,
    HeaderExists,
    HeaderRegex,
    UriRegex,
    ContentType,
    FreemailBody,
    MessageSize,
    TextSize,
    LargestPartSize,
};

struct Arguments {
    std::string_view first;
    std::string_view second;
};

struct HeaderQuery {
    const kwb::CHeaderBlock& headers;
    Arguments arguments;
    const CFreemailDomains& freemail;
};

struct Eval {
    std::string_view name;
    Kind kind;
    bool (*testHeaders)(const HeaderQuery&) = nullptr;  // for the kinds Header and HeaderExists
};

// Null for a name that is none of the fifteen. Case matters.
const Eval* FindHandler(std::string_view name);

// The arguments are ">" or "<", and a limit in KiB.
bool CompareSize(uint32_t size, Arguments arguments);

// MIME_HTML_ONLY: true at once for a message that is HTML itself, and at the final call when all its text parts were.
bool IsHtmlOnly(PartCounts& parts, bool isFinal, std::string_view type, std::string_view subtype);

// The two halves of FREEMAIL_DIFF_FREEMAILS_HEADER_BODY.
SenderDomains ReadSenderDomains(const kwb::CHeaderBlock& headers);
bool IsOtherFreemail(std::string_view bodyDomain, const SenderDomains& senders, const CFreemailDomains& freemail);

}  // namespace VORNSDK::SAUtility
