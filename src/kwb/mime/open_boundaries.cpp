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

bool OpenBoundaries::NoneDelimits(std::string_view lines) const {
    const char* const end = lines.data() + lines.size();
    const char* at = lines.data();
    while (const auto* dashLine = static_cast<const char*>(
               memmem(at, static_cast<size_t>(end - at), kDashLineStart.data(), kDashLineStart.size()))) {
        const char* text = dashLine + 1;
        const auto* lineFeed = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
        at = lineFeed ? lineFeed : end;
        // As a level classifies a line: without its line end.
        const char* textEnd = lineFeed && lineFeed[-1] == '\r' ? lineFeed - 1 : at;
        if (MayDelimit(std::string_view(text, static_cast<size_t>(textEnd - text)))) return false;
    }
    return true;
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
