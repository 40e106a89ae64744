#include "kwb/text/text_functions.hpp"

#include <algorithm>

namespace kwb {
namespace {

// Looking at the end of what was kept also finds the markers that a removal forms, and still takes one pass.
std::string Without(std::string_view text, std::string_view marker) {
    std::string kept;
    for (const char c : text) {
        kept += c;
        if (kept.ends_with(marker)) kept.resize(kept.size() - marker.size());
    }
    return kept;
}

}  // namespace

std::u16string_view TrimLeftW(std::u16string_view text) {
    return text.substr(std::min(text.find_first_not_of(u" \t"), text.size()));
}

std::string StripUtf8QMarkers(std::string_view text) { return Without(Without(text, "?="), " =?UTF-8?Q?"); }

}  // namespace kwb
