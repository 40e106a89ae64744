#include "kwb/net/url_extractor.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kwb/net/url_automaton.hpp"

namespace kwb {
namespace {

using namespace url_automaton;

constexpr CTable kTable;
constexpr size_t kMaxDomainLength = 50;
constexpr std::string_view kWww = "www.";
constexpr size_t kKeptLinkEnd = 4096;

// Whether two bytes in a row could be the end of "://", "www." or "mailto:". Takes bytes or vectors of them.
template <class Bytes>
auto MayCompleteMatch(Bytes before, Bytes last) {
    const auto letter = before | 0x20;
    return (((before == '/') | (before == '\\')) & ((last == '/') | (last == '\\'))) |
           ((letter == 'w') & (last == '.')) | ((letter == 'o') & (last == ':'));
}

// The first position from `from` (at least 1) on where a match could be completed, or else the last of the text.
size_t FindCandidate(std::string_view text, size_t from) {
    using Block = char __attribute__((vector_size(16)));
    static_assert(std::endian::native == std::endian::little);
    for (; from + sizeof(Block) <= text.size(); from += sizeof(Block)) {
        Block before, last;
        std::memcpy(&before, &text[from - 1], sizeof before);
        std::memcpy(&last, &text[from], sizeof last);
        const auto [low, high] = std::bit_cast<std::array<uint64_t, 2>>(MayCompleteMatch(before, last));
        if (!(low | high)) continue;
        const int firstSetBit = low ? std::countr_zero(low) : 64 + std::countr_zero(high);
        return from + static_cast<size_t>(firstSetBit) / 8;
    }
    while (from < text.size() && !MayCompleteMatch(text[from - 1], text[from])) ++from;
    return std::min(from, text.size() - 1);
}

// The state behind `text`, where nothing is found before its last byte. Only the bytes after the last neutral one
// count.
State RunProse(State state, std::string_view text) {
    size_t start = text.size();
    while (start > 0 && !kTable.IsNeutral(text[start - 1])) --start;
    if (start > 0) state = kInWord;
    for (const char c : text.substr(start)) state = kTable.Next(state, c);
    return state;
}

// How many of the latest bytes a "www." link would begin with.
size_t WwwLength(State state) {
    if (state == kFoundWww) return kWww.size();
    return state >= kOneW && state <= kThreeWs ? static_cast<size_t>(state - kOneW + 1) : 0;
}

// Cuts off the "http://" or "https://" that the text ends in.
std::string_view WithoutLastScheme(std::string_view text) { return text.substr(0, text.find_last_of("hH")); }

// Keeps both ends of an endless link, and between them its last '@' with the domain behind it.
void DropMiddle(std::string& link) {
    if (link.size() <= 2 * kKeptLinkEnd) return;
    const std::string_view middle = std::string_view(link).substr(kKeptLinkEnd, link.size() - 2 * kKeptLinkEnd);
    const size_t at = middle.rfind('@');
    const std::string domain = at == middle.npos ? "" : link.substr(kKeptLinkEnd + at, 1 + kMaxDomainLength);
    link.replace(kKeptLinkEnd, middle.size(), domain);
}

}  // namespace

CUrlExtractor::CUrlExtractor(IUrlExtractorClient& client) : client_(client), state_(kAtWordStart) {}

void CUrlExtractor::Reset() {
    state_ = kAtWordStart;
    pending_.clear();
    linkCut_ = false;
}

void CUrlExtractor::Scan(std::string_view chunk) {
    while (!chunk.empty()) {
        chunk.remove_prefix(kTable.IsInLink(state_) ? ScanLink(chunk)
                            : state_ == kInMailbox  ? ScanMailbox(chunk)
                            : state_ == kInDomain   ? ScanDomain(chunk)
                                                    : ScanProse(chunk));
    }
}

void CUrlExtractor::Flush() {
    if (kTable.IsInLink(state_)) client_.OnUrl(Link());
}

// Nearly all text is prose, and the automaton sees only the few bytes that lead up to a candidate or to the chunk's
// end.
size_t CUrlExtractor::ScanProse(std::string_view text) {
    State state = kTable.Next(state_, text.front());
    size_t scanned = 1;
    while (scanned < text.size() && !IsFinding(state)) {
        const size_t end = FindCandidate(text, scanned) + 1;
        state = RunProse(state, text.substr(scanned, end - scanned));
        scanned = end;
    }
    KeepLatest(text.substr(0, scanned), WwwLength(state));
    state_ = state == kFoundScheme || state == kFoundWww ? State{kInLink} : state;
    return scanned;
}

// Leaves the last `count` bytes of what is pending followed by `scanned`.
void CUrlExtractor::KeepLatest(std::string_view scanned, size_t count) {
    if (count == 0) return pending_.clear();
    pending_ += scanned.substr(scanned.size() - std::min(count, scanned.size()));
    pending_.erase(0, pending_.size() - count);
}

size_t CUrlExtractor::ScanLink(std::string_view text) {
    State state = state_;
    size_t scanned = 0;
    while (scanned < text.size() && !IsFinding(state)) state = kTable.Next(state, text[scanned++]);
    pending_ += text.substr(0, scanned);
    // What ends the link is no part of it, so that a link of kMaxWholeLink bytes stays whole.
    if (state == kFoundLinkEnd) pending_.pop_back();
    if (state == kFoundInnerScheme) pending_.resize(WithoutLastScheme(pending_).size());
    if (pending_.size() > kMaxWholeLink) {
        DropMiddle(pending_);
        linkCut_ = true;
    }
    state_ = IsFinding(state) ? State{kInLink} : state;
    if (state == kFoundLinkEnd) {
        ReportUrl();
    } else if (state == kFoundInnerScheme) {
        client_.OnUrl(Link());
        pending_.clear();
        linkCut_ = false;
    }
    return scanned;
}

// A link that was cut while it came in pieces is cut again at its end, so that it keeps no more of its last bytes than
// one that came whole.
const std::string& CUrlExtractor::Link() {
    if (linkCut_) DropMiddle(pending_);
    return pending_;
}

void CUrlExtractor::ReportUrl() {
    const std::string_view url = Link();
    client_.OnUrl(url);
    if (Contains(url, '@')) client_.OnEmailDomain(url.substr(url.rfind('@') + 1, kMaxDomainLength));
    Reset();
}

// However far away the '@' is.
size_t CUrlExtractor::ScanMailbox(std::string_view text) {
    const size_t at = text.find('@');
    if (at == text.npos) return text.size();
    state_ = kInDomain;
    return at + 1;
}

size_t CUrlExtractor::ScanDomain(std::string_view text) {
    const std::string_view room = text.substr(0, kMaxDomainLength - pending_.size());
    const std::string_view piece = room.substr(0, room.find_first_of(kLinkEnds));
    pending_ += piece;
    if (piece.size() == text.size()) return text.size();
    client_.OnEmailDomain(pending_);
    pending_.clear();
    state_ = kInWord;
    return piece.size() + 1;
}

}  // namespace kwb
