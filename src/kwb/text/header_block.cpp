#include "kwb/text/header_block.hpp"

namespace kwb {
namespace {

constexpr size_t npos = std::string_view::npos;

// The text may break off in the middle of it.
bool IsEmptyLine(std::string_view line) { return line == "\n" || line == "\r\n" || line == "\r"; }

bool DetectCrlf(std::string_view text) {
    const size_t lineFeed = text.find('\n');
    return lineFeed == npos || (lineFeed > 0 && text[lineFeed - 1] == '\r');
}

// What a text without an empty line lacks to end in one. A finished LF line gets one LF more than it needs.
std::string_view MissingEnd(std::string_view text, bool crlf) {
    const std::string_view lastLine = text.substr(text.rfind('\n') + 1);
    if (!lastLine.empty() && lastLine.find_first_not_of('\r') == npos) return "\n";
    if (!crlf) return "\n\n";
    if (lastLine.empty()) return "\r\n";
    return lastLine.ends_with('\r') ? "\n\r\n" : "\r\n\r\n";
}

}  // namespace

std::optional<size_t> FindBlankLine(std::string_view text) {
    for (size_t lineStart = 0;;) {
        const size_t content = text.find_first_not_of('\r', lineStart);
        const size_t lineFeed = text.find('\n', content);
        if (lineFeed == npos) return std::nullopt;
        if (lineFeed == content) return lineFeed + 1;
        lineStart = lineFeed + 1;
    }
}

CHeaderBlock::CHeaderBlock(LineEnd lineEnd) : crlf_(lineEnd != LineEnd::Lf), detect_(lineEnd == LineEnd::Detect) {}

CHeaderBlock::CHeaderBlock(std::string_view text, Cut cut, LineEnd lineEnd) : CHeaderBlock(lineEnd) {
    SetText(text, cut);
}

void CHeaderBlock::SetText(std::string_view text, Cut cut) {
    if (detect_) crlf_ = DetectCrlf(text);
    if (cut == Cut::No) {
        text_ = text;
    } else if (const auto length = FindBlankLine(text)) {
        text_ = text.substr(0, *length);
    } else {
        text_ = text;
        text_ += MissingEnd(text_, crlf_);
    }
}

std::vector<std::string> CHeaderBlock::GetValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& header : *this) {
        if (header.HasName(name)) values.push_back(header.GetValue());
    }
    return values;
}

void CHeaderBlock::Append(std::string_view name, std::string_view value) {
    std::string line = MakeLine(name, value);
    const size_t offset = EndOfHeaders();
    if (offset > 0 && text_[offset - 1] != '\n') line.insert(0, LineEndText());
    text_.insert(offset, line);
}

void CHeaderBlock::SetHeader(std::string_view name, std::string_view value) {
    const std::string_view old = Find(name).Raw();
    if (old.empty()) {
        Append(name, value);
    } else {
        text_.replace(OffsetOf(old), old.size(), MakeLine(name, value));
    }
}

void CHeaderBlock::RemoveHeader(std::string_view name, Occurrence occurrence) {
    std::vector<std::string_view> found;
    for (const auto& header : *this) {
        if (header.HasName(name) && (found.empty() || occurrence == Occurrence::All)) found.push_back(header.Raw());
    }
    // From the back, so that the offsets still to be used stay right.
    for (; !found.empty(); found.pop_back()) text_.erase(OffsetOf(found.back()), found.back().size());
}

std::string CHeaderBlock::MakeLine(std::string_view name, std::string_view value) const {
    return std::string(name).append(": ").append(value).append(LineEndText());
}

size_t CHeaderBlock::EndOfHeaders() const {
    size_t offset = 0;
    for (const auto& header : *this) {
        const std::string_view raw = header.Raw();
        if (!IsEmptyLine(raw)) offset = OffsetOf(raw) + raw.size();
    }
    return offset;
}

}  // namespace kwb
