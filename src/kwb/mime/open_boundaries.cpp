#include "kwb/mime/open_boundaries.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "kwb/base/ascii.hpp"
#include "kwb/mime/line_search.hpp"

namespace kwb {
namespace {

constexpr std::string_view kDashes = "--";
constexpr std::string_view kDashLineStart = "\n--";
// Longer lines are not remembered, as they are rare and would take room of their own.
constexpr size_t kLongestRememberedLine = 128;

}  // namespace

namespace {

void Count(CStaticHashMap<uint32_t>& counts, std::string_view key) {
    const auto found = counts.find(key);
    if (found != counts.end()) {
        ++found->second;
    } else {
        counts.emplace(std::string(key), 1);
    }
}

void Uncount(CStaticHashMap<uint32_t>& counts, std::string_view key) {
    const auto found = counts.find(key);
    if (found != counts.end() && --found->second == 0) counts.erase(found);
}

}  // namespace

void OpenBoundaries::Open(std::string_view boundary) {
    const std::string_view key = TrimRight(boundary);
    Count(counts_, key);
    Count(exactCounts_, boundary);
    longest_ = std::max(longest_, key.size());
    ++open_;
    ++version_;
    lastKeysValid_ = false;
    slots_.clear();
}

void OpenBoundaries::Close(std::string_view boundary) {
    Uncount(counts_, TrimRight(boundary));
    Uncount(exactCounts_, boundary);
    --open_;
    lastKeysValid_ = false;
}

uint64_t OpenBoundaries::LookAt(std::string_view lines) {
    if (TwoKeysAgain(lines) || KeyAgain(lines)) return 0;
    bytesLookedAt_ += lines.size();
    const char* const end = lines.data() + lines.size();
    const char* at = lines.data();
    uint64_t onlyKey = 0;
    const char* firstOfKey = nullptr;
    while (const char* dashLine = FindLineStart(std::string_view(at, end), kDashLineStart)) {
        const char* text = dashLine + 1;
        at = LineEnd(text, end);
        const Keys keys = KeysDelimitedBy(LineText(text, at, end));
        if (keys.count == 0) continue;
        if (!AddKeys(keys, onlyKey)) {
            lastTwoKeys_[0] = reinterpret_cast<uintptr_t>(firstOfKey ? firstOfKey : text);
            lastTwoKeys_[1] = reinterpret_cast<uintptr_t>(text);
            return 0;
        }
        if (!firstOfKey) firstOfKey = text;
    }
    lastOfOneKey_ = reinterpret_cast<uintptr_t>(firstOfKey);
    return CodeOf(onlyKey);
}

uint64_t OpenBoundaries::LookAtLine(std::string_view lineText) {
    uint64_t onlyKey = 0;
    return AddKeys(KeysDelimitedBy(lineText), onlyKey) ? CodeOf(onlyKey) : 0;
}

// Whether the keys, with the one key found before (0 for none), are still one key, which then stands in `only`.
bool OpenBoundaries::AddKeys(const Keys& keys, uint64_t& only) {
    for (int i = 0; i < keys.count; ++i) {
        if (only != 0 && keys.hashes[i] != only) return false;
        only = keys.hashes[i];
    }
    return true;
}

// The slot of a key found is kept until the next boundary opens; a look finds a few keys at most, but a code has room
// for no more than kMostSlots of them.
uint64_t OpenBoundaries::CodeOf(uint64_t onlyKey) {
    if (onlyKey == 0) return FoundNothing();
    auto slot = std::find(slots_.begin(), slots_.end(), onlyKey);
    if (slot == slots_.end()) {
        if (slots_.size() == kMostSlots) return 0;
        slot = slots_.insert(slots_.end(), onlyKey);
    }
    return FoundNothing() | static_cast<uint64_t>(slot - slots_.begin() + 1);
}

bool OpenBoundaries::Trusts(uint64_t code, std::string_view boundary) const {
    if (!IsCurrent(code)) return false;
    const uint64_t slot = code & kMostSlots;
    return slot == 0 || slots_[slot - 1] != HashOf(TrimRight(boundary));
}

bool OpenBoundaries::TwoKeysAgain(std::string_view lines) const {
    const char* end = lines.data() + lines.size();
    uint64_t onlyKey = 0;
    for (const uintptr_t line : lastTwoKeys_) {
        const char* text = LineAt(line, lines);
        if (!text) return false;
        const Keys keys = KeysDelimitedBy(LineText(text, LineEnd(text, end), end));
        if (keys.count == 0) return false;
        if (!AddKeys(keys, onlyKey)) return true;
    }
    return false;
}

// A level of the key found that searched the lines but found no delimiter there passes the line on to the levels
// below, which may be of that key too: were each to look at all the lines again, the depth would multiply the cost.
// They all search the lines instead, as they would for lines of two keys.
bool OpenBoundaries::KeyAgain(std::string_view lines) const {
    const char* text = LineAt(lastOfOneKey_, lines);
    return text &&
           KeysDelimitedBy(LineText(text, LineEnd(text, lines.data() + lines.size()), lines.data() + lines.size()))
                   .count > 0;
}

// The line that begins at `where` in `lines` after a line feed with two dashes, if there is one.
const char* OpenBoundaries::LineAt(uintptr_t where, std::string_view lines) {
    const auto start = reinterpret_cast<uintptr_t>(lines.data());
    if (where <= start || where - start >= lines.size()) return nullptr;
    const char* text = lines.data() + (where - start);
    const std::string_view rest(text, lines.size() - (where - start));
    return text[-1] == '\n' && rest.starts_with(kDashes) ? text : nullptr;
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

OpenBoundaries::Keys OpenBoundaries::KeysDelimitedBy(std::string_view lineText) const {
    if (lastKeysValid_ && lineText == lastLineText_) return lastKeys_;
    const Keys keys = LookUpKeys(lineText);
    if (lineText.size() <= kLongestRememberedLine) {
        lastLineText_.assign(lineText);
        lastKeys_ = keys;
        lastKeysValid_ = true;
    }
    return keys;
}

// A delimiter line is two dashes, the boundary, perhaps two more dashes, and blanks; so the line without its trailing
// blanks is the boundary as kept here, or that and two dashes.
OpenBoundaries::Keys OpenBoundaries::LookUpKeys(std::string_view lineText) const {
    Keys keys;
    const std::string_view behindDashes = TrimRight(lineText.substr(kDashes.size()));
    if (IsOpen(behindDashes)) keys.hashes[keys.count++] = HashOf(behindDashes);
    // The blanks of a boundary come before the closing dashes, and must be those of an open one.
    if (behindDashes.ends_with(kDashes)) {
        const std::string_view closed = behindDashes.substr(0, behindDashes.size() - kDashes.size());
        if (closed.size() <= longest_ + (closed.size() - TrimRight(closed).size()) && exactCounts_.contains(closed)) {
            keys.hashes[keys.count++] = HashOf(TrimRight(closed));
        }
    }
    return keys;
}

bool OpenBoundaries::IsOpen(std::string_view key) const { return key.size() <= longest_ && counts_.contains(key); }

// Never 0, which stands for no key. Two keys of one hash only make their levels search.
uint64_t OpenBoundaries::HashOf(std::string_view key) { return std::hash<std::string_view>{}(key) | 1; }

}  // namespace kwb
