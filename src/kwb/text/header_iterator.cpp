#include "kwb/text/header_iterator.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

constexpr size_t npos = std::string_view::npos;

// Up to and including the LF; all of the text when it has none.
size_t LineLength(std::string_view text) {
    const size_t lineFeed = text.find('\n');
    return lineFeed == npos ? text.size() : lineFeed + 1;
}

// The start of the next logical header: behind the first line and all that continue it.
size_t NextHeaderLine(std::string_view text) {
    size_t length = LineLength(text);
    while (length < text.size() && IsBlank(text[length])) length += LineLength(text.substr(length));
    return length;
}

// Inside this file, so that GetValue, which every part's header is read with, makes no call for them.
[[gnu::always_inline]] inline bool EndsBlock(std::string_view rest) {
    return rest.empty() || rest.front() == '\n' || rest.starts_with("\r\n");
}

[[gnu::always_inline]] inline void AppendLine(std::string& value, std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    while (!line.empty()) {
        const size_t length = std::min(line.find('\r'), line.size());
        value += line.substr(0, length);
        line.remove_prefix(std::min(length + 1, line.size()));
    }
}

}  // namespace

CHeaderIterator::CHeaderIterator(std::string_view text, BlockStart start) {
    const bool walksNothing = start == BlockStart::AtFirstLine ? text.empty() : EndsBlock(text);
    if (!walksNothing) rest_ = text;
}

std::string_view CHeaderIterator::Raw() const { return rest_.substr(0, NextHeaderLine(rest_)); }

std::string_view CHeaderIterator::GetName() const {
    std::string_view name = rest_.substr(0, rest_.find_first_of(":\n"));
    if (name.ends_with('\r')) name.remove_suffix(1);
    return TrimRight(name);
}

std::string CHeaderIterator::GetValue() const {
    std::string value;
    const size_t colon = rest_.substr(0, LineLength(rest_)).find(':');
    if (colon == npos) return value;

    bool afterSemicolon = false;
    for (std::string_view rest = rest_.substr(colon + 1);; value += ' ') {
        rest = TrimLeft(rest);
        const std::string_view line = rest.substr(0, LineLength(rest));
        AppendLine(value, line);
        rest.remove_prefix(line.size());

        if (const size_t last = line.find_last_not_of(" \t\r\n"); last != npos) afterSemicolon = line[last] == ';';
        if (EndsBlock(rest) || !(IsBlank(rest.front()) || afterSemicolon)) return value;
    }
}

// Names are looked up one after another on every part's header, and most differ in length: the byte behind the name
// tells those apart before their letters are compared.
bool CHeaderIterator::HasName(std::string_view name) const {
    if (rest_.size() <= name.size()) return false;
    const char behind = rest_[name.size()];
    if (behind != ':' && !IsBlank(behind)) return false;
    return StartsWithNoCase(rest_, name) && TrimLeft(rest_.substr(name.size())).starts_with(':');
}

CHeaderIterator CHeaderIterator::Find(std::string_view name) const {
    CHeaderIterator header = *this;
    while (!header.AtEnd() && !header.HasName(name)) ++header;
    return header;
}

CHeaderIterator& CHeaderIterator::operator++() {
    rest_.remove_prefix(NextHeaderLine(rest_));
    if (EndsBlock(rest_)) rest_ = {};
    return *this;
}

std::optional<std::string> FindHeaderValue(std::string_view text, std::string_view name, BlockStart start) {
    const CHeaderIterator header = CHeaderIterator(text, start).Find(name);
    return header.AtEnd() ? std::nullopt : std::optional(header.GetValue());
}

bool EndsHeaderBlock(std::string_view rest) { return EndsBlock(rest); }

void AppendValueLine(std::string& value, std::string_view line) { AppendLine(value, line); }

}  // namespace kwb
