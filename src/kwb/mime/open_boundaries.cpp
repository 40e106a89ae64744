#include "kwb/mime/open_boundaries.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

constexpr std::string_view kDashes = "--";
constexpr std::string_view kDashLineStart = "\n--";

}  // namespace

void OpenBoundaries::Open(std::string_view boundary) {
    const std::string_view key = TrimRight(boundary);
    const auto found = counts_.find(key);
    if (found != counts_.end()) {
        ++found->second;
    } else {
        counts_.emplace(std::string(key), 1);
    }
    longest_ = std::max(longest_, key.size());
    ++version_;
}

void OpenBoundaries::Close(std::string_view boundary) {
    const auto found = counts_.find(TrimRight(boundary));
    if (found != counts_.end() && --found->second == 0) counts_.erase(found);
}

bool OpenBoundaries::NoneDelimits(std::string_view lines) {
    if (DelimitsAgain(lines)) return false;
    const char* const end = lines.data() + lines.size();
    const char* at = lines.data();
    while (const auto* dashLine = static_cast<const char*>(
               memmem(at, static_cast<size_t>(end - at), kDashLineStart.data(), kDashLineStart.size()))) {
        const char* text = dashLine + 1;
        at = LineEnd(text, end);
        if (MayDelimit(LineText(text, at, end))) {
            lastDelimiter_ = reinterpret_cast<uintptr_t>(text);
            return false;
        }
    }
    return true;
}

// The levels between the one that found a delimiter line and the level it ends get it in their pieces too, mostly far
// behind many lines that delimit nothing: it is looked at first. The bytes where it lay are read as they are now.
bool OpenBoundaries::DelimitsAgain(std::string_view lines) const {
    const auto start = reinterpret_cast<uintptr_t>(lines.data());
    if (lastDelimiter_ <= start || lastDelimiter_ - start >= lines.size()) return false;
    const char* text = lines.data() + (lastDelimiter_ - start);
    const char* end = lines.data() + lines.size();
    if (text[-1] != '\n' || !std::string_view(text, static_cast<size_t>(end - text)).starts_with(kDashes)) {
        return false;
    }
    return MayDelimit(LineText(text, LineEnd(text, end), end));
}

const char* OpenBoundaries::LineEnd(const char* text, const char* end) {
    const auto* lineFeed = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
    return lineFeed ? lineFeed : end;
}

// As a level classifies a line: without its line end.
std::string_view OpenBoundaries::LineText(const char* text, const char* lineEnd, const char* end) {
    const char* textEnd = lineEnd != end && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
    return {text, static_cast<size_t>(textEnd - text)};
}

// A delimiter line is two dashes, the boundary, perhaps two more dashes, and blanks; so the line without its trailing
// blanks is the boundary as kept here, or that and two dashes.
bool OpenBoundaries::MayDelimit(std::string_view lineText) const {
    const std::string_view behindDashes = TrimRight(lineText.substr(kDashes.size()));
    if (IsOpen(behindDashes)) return true;
    return behindDashes.ends_with(kDashes) &&
           IsOpen(TrimRight(behindDashes.substr(0, behindDashes.size() - kDashes.size())));
}

bool OpenBoundaries::IsOpen(std::string_view key) const { return key.size() <= longest_ && counts_.contains(key); }

}  // namespace kwb
