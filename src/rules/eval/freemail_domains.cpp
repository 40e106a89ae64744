/*
 * Fills one set of domains from a text that LoadFromFile reads and unscrambles first. Parse cuts
 * that text at its markers, and AddSection splits a piece at blanks; a further load adds to the
 * same set.
 */
#include "rules/eval/freemail_domains.hpp"

#include <algorithm>

#include "kwb/http/response_parser.hpp"
#include "kwb/http/scramble.hpp"
#include "kwb/io/file.hpp"

namespace VORNSDK {
namespace {

constexpr std::string_view kMarker = "freemail_domains";

}  // namespace

void CFreemailDomains::LoadFromFile(const std::string& path, std::string_view scrambleKey) {
    Parse(kwb::http::ScrambleXor(kwb::ReadWholeFile(path, kwb::http::ResponseParser::kMaxBodySize), scrambleKey));
}

void CFreemailDomains::Parse(std::string_view text) {
    text.remove_prefix(std::min(kMarker.size(), text.size()));
    size_t end = text.find(kMarker);
    if (end == text.npos) return AddSection(text);
    for (; end != text.npos; end = text.find(kMarker)) {
        AddSection(text.substr(0, end));
        text.remove_prefix(end + kMarker.size());
    }
}

void CFreemailDomains::AddSection(std::string_view section) {
    while (!section.empty()) {
        const std::string_view domain = section.substr(0, section.find(' '));
        // Two blanks in a row give an empty domain. It must stay out, because a sender without an
        // address is looked up as the empty text.
        if (!domain.empty()) domains_.emplace(domain);
        section.remove_prefix(std::min(domain.size() + 1, section.size()));
    }
}

}  // namespace VORNSDK
