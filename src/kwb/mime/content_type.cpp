/*
 * Picks one content type out of headers that may name several. ParseContentType walks them in
 * order, splits the type of each and looks up its boundary, and turns to the surrounding text only
 * when the walk ends on a multipart type without one. GetParameter steps through a value from
 * separator to separator, with TakeValue shortening the same view as it goes.
 */
#include "kwb/mime/content_type.hpp"

#include <algorithm>
#include <optional>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

constexpr std::string_view kContentTypeHeader = "content-type";

constexpr bool EndsParameter(char c) { return c == ';' || c == '\r' || c == '\n'; }

// The result counts from the start of `text`, not from `from`, and is the whole length when
// nothing stops it. `from` must not lie beyond the end.
template <class Predicate>
size_t LengthBefore(std::string_view text, Predicate stops, size_t from = 0) {
    return static_cast<size_t>(std::find_if(text.begin() + from, text.end(), stops) - text.begin());
}

// A second '/' leaves the type alone, and starts the subtype anew.
ContentType SplitMimeType(std::string_view value) {
    const std::string_view token =
        value.substr(0, LengthBefore(value, [](char c) { return EndsParameter(c) || IsBlank(c); }));
    ContentType result;
    // Without a '/' the whole token is the type and the subtype stays empty; "multipart/x/mixed"
    // gives "multipart" and "mixed".
    result.type = ToLower(token.substr(0, token.find('/')));
    if (const size_t slash = token.rfind('/'); slash != token.npos) result.subtype = ToLower(token.substr(slash + 1));
    return result;
}

// Takes a parameter's value off the front of `text`. A ';' does not end it while a quote is open.
std::string_view TakeValue(std::string_view& text) {
    text = TrimLeft(text);
    size_t length = LengthBefore(text, EndsParameter);
    // In `"a;b"; c=d` the first stop is behind `"a`, whose quote is still open, so the search goes
    // on behind that ';' and ends at length 5. A line end stops it even inside quotes.
    while (text.starts_with('"') && text.substr(length).starts_with(';') &&
           !TrimRight(text.substr(0, length)).ends_with('"')) {
        length = LengthBefore(text, EndsParameter, length + 1);
    }
    const std::string_view value = TrimRight(text.substr(0, length));
    text.remove_prefix(length);
    const bool quoted = value.size() > 2 && value.starts_with('"') && value.ends_with('"');
    return quoted ? Trim(value.substr(1, value.size() - 2)) : value;
}

// A later boundary="..." does not stand in for a first "boundary" that lacks its '="'.
std::optional<std::string_view> FindQuotedBoundary(std::string_view text) {
    constexpr std::string_view kName = "boundary", kOpening = "=\"";
    // Case counts here, while GetParameter ignores it for a name that has a '='.
    const size_t name = text.find(kName);
    if (name == text.npos) return std::nullopt;
    text.remove_prefix(name + kName.size());
    if (!text.starts_with(kOpening)) return std::nullopt;
    text.remove_prefix(kOpening.size());
    const size_t closing = text.find('"');
    if (closing == text.npos) return std::nullopt;
    return text.substr(0, closing);
}

}  // namespace

std::string_view GetParameter(std::string_view value, std::string_view name) {
    while (!value.empty()) {
        const size_t nameLength = LengthBefore(value, [](char c) { return c == '=' || EndsParameter(c); });
        const std::string_view found = Trim(value.substr(0, nameLength));
        value.remove_prefix(nameLength);
        if (value.starts_with('=')) {
            value.remove_prefix(1);
            const std::string_view parameter = TakeValue(value);
            if (EqualsNoCase(found, name)) return parameter;
        } else if (found == name) {
            // A bare name settles the search: "boundary; boundary=x" gives nothing.
            break;
        }
        if (!value.empty()) value.remove_prefix(1);
    }
    return {};
}

ContentType ParseContentType(const CHeaderBlock& headers, std::string_view surroundings) {
    ContentType lastComplete;
    std::optional<ContentType> lacksBoundary;  // comes after it, and wins if a boundary turns up
    for (auto header = headers.Find(kContentTypeHeader); !header.AtEnd();
         header = (++header).Find(kContentTypeHeader)) {
        const std::string value = header.GetValue();
        ContentType candidate = SplitMimeType(value);
        // The view points into `value`, which lasts for this round only, so the boundary is
        // copied.
        candidate.boundary = GetParameter(value, "boundary");
        if (candidate.IsMultipart() && candidate.boundary.empty()) {
            lacksBoundary = std::move(candidate);
        } else {
            lastComplete = std::move(candidate);
            lacksBoundary.reset();
        }
    }
    const auto borrowed = lacksBoundary ? FindQuotedBoundary(surroundings) : std::nullopt;
    // With nothing borrowed an earlier complete header still counts: text/plain, then
    // multipart/mixed without a boundary, gives text/plain.
    if (!borrowed) return lastComplete;
    lacksBoundary->boundary = *borrowed;
    return *lacksBoundary;
}

}  // namespace kwb
