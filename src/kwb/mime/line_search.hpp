#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// The search for the lines that may end a part. Most of the lines that it passes over are short, in a mail of tiny
// parts a few bytes, so it looks at the first bytes itself before it calls on the library.
namespace kwb {

// Lines as long as this are looked at one by one before a general search is set up, which costs as much as reading
// them: a multipart of tiny parts searches once a part, and finds its delimiter a few bytes on.
inline constexpr size_t kNearbyBytes = 256;
inline constexpr size_t kCloseBytes = 16;

// Boundaries are short, and a call to compare them would cost more than the comparison.
inline bool SameBytes(const char* at, std::string_view bytes) {
    for (const char byte : bytes) {
        if (*at++ != byte) return false;
    }
    return true;
}

// The first LF of `text` that begins `lineStart` there, a LF and then two dashes and perhaps more.
inline const char* FindLineStart(std::string_view text, std::string_view lineStart) {
    if (text.size() < lineStart.size()) return nullptr;
    const std::string_view nearby = text.substr(0, std::min(text.size(), kNearbyBytes + lineStart.size()));
    const char* at = nearby.data();
    const char* const last = nearby.data() + nearby.size() - lineStart.size();
    const auto isLineStart = [&](const char* lineFeed) {
        return lineFeed[1] == '-' && lineFeed[2] == '-' && SameBytes(lineFeed + 3, lineStart.substr(3));
    };
    // The first few bytes are looked at one by one: a call to find a LF costs more than a tiny part holds.
    for (const char* const close = std::min(last, at + kCloseBytes); at <= close; ++at) {
        if (*at == '\n' && isLineStart(at)) return at;
    }
    while (at <= last && (at = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(last - at) + 1)))) {
        if (isLineStart(at)) return at;
        ++at;
    }
    if (nearby.size() == text.size()) return nullptr;
    const std::string_view far = text.substr(nearby.size() - lineStart.size() + 1);
    return static_cast<const char*>(memmem(far.data(), far.size(), lineStart.data(), lineStart.size()));
}

}  // namespace kwb
