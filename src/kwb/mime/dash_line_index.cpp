#include "kwb/mime/dash_line_index.hpp"

#include <algorithm>
#include <cstring>
#include <functional>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

constexpr std::string_view kDashes = "--";
constexpr std::string_view kDashLineStart = "\n--";
// An index that took more than this goes with its chunk, as each of the messages attached one inside the other keeps
// one while those inside it are read.
constexpr size_t kMaxIdleIndexBytes = 16384;

template <class T>
void Release(std::vector<T>& items) {
    items.clear();
    if (items.capacity() * sizeof(T) > kMaxIdleIndexBytes) std::vector<T>().swap(items);
}

[[gnu::tls_model("initial-exec")]] thread_local uint64_t bytesIndexed = 0;

}  // namespace

uint64_t DashLineIndex::BytesIndexed() { return bytesIndexed; }

DashLineIndex::Cover::Cover(DashLineIndex& index, std::string_view chunk) : index_(index), outside_(index.chunk_) {
    index_.Reset(chunk);
}

DashLineIndex::Cover::~Cover() { index_.Reset(outside_); }

void DashLineIndex::Reset(std::string_view chunk) {
    chunk_ = chunk;
    built_ = false;
    Release(lines_);
    Release(dashLines_);
    unfinishedLine_ = UINT32_MAX;
}

bool DashLineIndex::Covers(std::string_view text) const {
    const std::less_equal<const char*> notAfter;
    return chunk_.data() && notAfter(chunk_.data(), text.data()) &&
           notAfter(text.data() + text.size(), chunk_.data() + chunk_.size());
}

bool DashLineIndex::Answers(std::string_view text) {
    if (text.size() < kMinIndexedBytes || chunk_.size() > UINT32_MAX || !Covers(text)) return false;
    if (!built_) Build();
    return true;
}

// One look at each line, which costs about what a search for a delimiter does.
void DashLineIndex::Build() {
    built_ = true;
    bytesIndexed += chunk_.size();
    const char* const begin = chunk_.data();
    const char* const end = begin + chunk_.size();
    const auto nextLineFeed = [end](const char* from) {
        return static_cast<const char*>(memchr(from, '\n', static_cast<size_t>(end - from)));
    };
    for (const char* lineFeed = nextLineFeed(begin); lineFeed;) {
        const char* text = lineFeed + 1;
        const char* next = nextLineFeed(text);
        if (end - text >= 2 && text[0] == '-' && text[1] == '-') {
            const auto offset = static_cast<uint32_t>(lineFeed - begin);
            dashLines_.push_back(offset);
            if (!next) {
                unfinishedLine_ = offset;
                break;
            }
            const char* textEnd = next[-1] == '\r' ? next - 1 : next;
            AddLine(offset, {text, static_cast<size_t>(textEnd - text)});
        }
        lineFeed = next;
    }
    std::sort(lines_.begin(), lines_.end());
}

// A delimiter line is two dashes, the boundary, perhaps two more dashes, and blanks: so the line without its trailing
// blanks, or that without its last two dashes, is the boundary without its own.
void DashLineIndex::AddLine(uint32_t offset, std::string_view text) {
    const std::string_view behindDashes = TrimRight(text.substr(kDashes.size()));
    lines_.push_back({KeyOf(behindDashes), offset});
    if (behindDashes.ends_with(kDashes)) {
        lines_.push_back({KeyOf(behindDashes.substr(0, behindDashes.size() - kDashes.size())), offset});
    }
}

// Boundaries are short, and a look-up checks the line it finds: a quick hash does.
uint32_t DashLineIndex::KeyOf(std::string_view boundary) {
    uint32_t key = 2166136261u;
    for (const char byte : TrimRight(boundary)) key = (key ^ static_cast<uint8_t>(byte)) * 16777619u;
    return key;
}

DashLineIndex::Found DashLineIndex::Find(std::string_view text, std::string_view boundary) {
    Found found;
    found.lineStart = FirstOfKey(text, boundary);
    found.dashLineBefore = DashLineBefore(text, found.lineStart ? found.lineStart : text.data() + text.size());
    return found;
}

// Lines of another boundary of the same key only take a moment to pass over.
const char* DashLineIndex::FirstOfKey(std::string_view text, std::string_view boundary) const {
    const char* const begin = chunk_.data();
    const char* const textEnd = text.data() + text.size();
    const size_t needed = kDashLineStart.size() + boundary.size();
    const auto fits = [&](const char* lineFeed) { return lineFeed <= textEnd && size_t(textEnd - lineFeed) >= needed; };
    const auto startsDelimiter = [&](uint32_t offset) {
        const char* lineFeed = begin + offset;
        return lineFeed >= text.data() && fits(lineFeed) &&
               memcmp(lineFeed, kDashLineStart.data(), kDashLineStart.size()) == 0 &&
               memcmp(lineFeed + kDashLineStart.size(), boundary.data(), boundary.size()) == 0;
    };
    const uint32_t key = KeyOf(boundary);
    const auto from = static_cast<uint32_t>(text.data() - begin);
    const char* first = nullptr;
    for (auto line = std::lower_bound(lines_.begin(), lines_.end(), Line{key, from});
         line != lines_.end() && line->key == key; ++line) {
        if (!fits(begin + line->offset)) break;
        if (startsDelimiter(line->offset)) {
            first = begin + line->offset;
            break;
        }
    }
    // The text of the last line goes on past the chunk, so it may be any line.
    if (unfinishedLine_ != UINT32_MAX && (!first || begin + unfinishedLine_ < first) &&
        startsDelimiter(unfinishedLine_)) {
        first = begin + unfinishedLine_;
    }
    return first;
}

bool DashLineIndex::DashLineBefore(std::string_view text, const char* end) const {
    const char* const begin = chunk_.data();
    const auto from = static_cast<uint32_t>(text.data() - begin);
    const auto first = std::lower_bound(dashLines_.begin(), dashLines_.end(), from);
    if (first == dashLines_.end()) return false;
    const char* lineFeed = begin + *first;
    return lineFeed < end && static_cast<size_t>(text.data() + text.size() - lineFeed) >= kDashLineStart.size();
}

}  // namespace kwb
