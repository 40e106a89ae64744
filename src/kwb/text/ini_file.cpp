#include "kwb/text/ini_file.hpp"

#include <algorithm>
#include <array>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

// A repeated name found here costs no entry of its own.
constexpr size_t kRecentNames = 1024;

// Sorting puts sections in buckets by the bytes of their names up to this depth, and compares those that are left.
constexpr size_t kBucketDepth = 8;
constexpr ptrdiff_t kFewSections = 32;

// CRs are dropped before a line is trimmed, which comes to trimming them too and skipping those within.
constexpr bool IsBlankOrCr(char c) { return c == ' ' || c == '\t' || c == '\r'; }

constexpr std::string_view TrimBlanksAndCrs(std::string_view text) {
    while (!text.empty() && IsBlankOrCr(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrCr(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TakeLine(std::string_view& text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    return TrimBlanksAndCrs(line);
}

std::string_view FirstLine(std::string_view text) { return TakeLine(text); }

bool IsSectionHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

std::string_view HeaderName(std::string_view line) { return TrimBlanksAndCrs(line.substr(1, line.size() - 2)); }

// Calls `onHeader(offset, name)` for each section header of `text`, in order.
template <class OnHeader>
void ForEachSectionHeader(std::string_view text, OnHeader onHeader) {
    for (std::string_view rest = text; !rest.empty();) {
        const auto offset = static_cast<uint32_t>(rest.data() - text.data());
        const std::string_view line = TakeLine(rest);
        if (IsSectionHeader(line)) onHeader(offset, HeaderName(line));
    }
}

// A byte that belongs to the name of a header wherever it stands in it: the name ends at none of them.
constexpr bool IsPlainNameByte(char c) { return !IsBlankOrCr(c) && c != ']' && c != '\n'; }

// Of the lower-case form without CRs, so that names that compare equal meet.
size_t HashNoCase(std::string_view name) {
    size_t hash = 14695981039346656037u;
    for (const char c : name) {
        if (c != '\r') hash = (hash ^ static_cast<unsigned char>(ToLower(c))) * 1099511628211u;
    }
    return hash;
}

std::string WithoutCr(std::string_view text) {
    std::string plain(text);
    std::erase(plain, '\r');
    return plain;
}

// Compares as the lower-case forms of the texts without their CRs, byte by byte.
int CompareNoCase(std::string_view a, std::string_view b) {
    for (size_t i = 0, j = 0;; ++i, ++j) {
        while (i < a.size() && a[i] == '\r') ++i;
        while (j < b.size() && b[j] == '\r') ++j;
        if (i == a.size() || j == b.size()) return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        const auto x = static_cast<unsigned char>(ToLower(a[i]));
        const auto y = static_cast<unsigned char>(ToLower(b[j]));
        if (x != y) return x < y ? -1 : 1;
    }
}

}  // namespace

std::string CIniFile::CSection::GetName() const { return WithoutCr(name_); }

std::optional<std::string> CIniFile::CSection::GetValue(std::string_view key) const {
    std::optional<std::string_view> value;
    for (std::string_view rest = lines_; !rest.empty();) {
        const std::string_view line = TakeLine(rest);
        if (line.empty() || line.front() == '#') continue;
        if (IsSectionHeader(line)) break;
        const size_t equals = line.find('=');
        if (CompareNoCase(TrimBlanksAndCrs(line.substr(0, equals)), key) != 0) continue;
        value = equals == line.npos ? "" : TrimBlanksAndCrs(line.substr(equals + 1));
    }
    return value ? std::optional(WithoutCr(*value)) : std::nullopt;
}

void CIniFile::LoadFromString(std::string_view text) {
    text_ = text.substr(0, kMaxTextSize);
    sections_.clear();
    // Counted first, so that the list is not copied as it grows, nor asked for room that repeated names do not take.
    sections_.reserve(CountEntries());
    std::array<uint32_t, kRecentNames> recent{};  // positions in the list, plus one
    ForEachSectionHeader(text_, [&](uint32_t offset, std::string_view name) {
        uint32_t& seen = recent[HashNoCase(name) % kRecentNames];
        if (seen != 0 && CompareNoCase(NameOf(sections_[seen - 1]), name) == 0) {
            sections_[seen - 1].read = offset;
        } else {
            sections_.push_back({offset, offset});
            seen = static_cast<uint32_t>(sections_.size());
        }
    });
    SortByName(sections_.data(), sections_.data() + sections_.size(), 0);

    // Of sections with one name, the first gives its spelling and the last its lines.
    auto kept = sections_.begin();
    for (auto next = sections_.begin(); next != sections_.end(); ++next) {
        if (next != sections_.begin() && CompareNames(*next, kept[-1]) == 0) {
            kept[-1].read = next->read;
        } else {
            *kept++ = *next;
        }
    }
    sections_.erase(kept, sections_.end());
}

// Meets the same names in the same places as the walk of LoadFromString, which it foretells.
size_t CIniFile::CountEntries() const {
    std::array<uint32_t, kRecentNames> recent{};  // offsets of header lines, plus one
    size_t entries = 0;
    ForEachSectionHeader(text_, [&](uint32_t offset, std::string_view name) {
        uint32_t& seen = recent[HashNoCase(name) % kRecentNames];
        if (seen != 0 && CompareNoCase(HeaderName(FirstLine(text_.substr(seen - 1))), name) == 0) return;
        ++entries;
        seen = offset + 1;
    });
    return entries;
}

std::optional<CIniFile::CSection> CIniFile::GetSection(std::string_view name) const {
    const auto found = std::lower_bound(sections_.begin(), sections_.end(), name, [&](const Section& section, auto) {
        return CompareNoCase(NameOf(section), name) < 0;
    });
    if (found == sections_.end() || CompareNoCase(NameOf(*found), name) != 0) return std::nullopt;
    return SectionAt(static_cast<size_t>(found - sections_.begin()));
}

// The sections in [first, last) agree in the first `depth` bytes of their names. Each round puts them in buckets by
// the next byte, in place, so that a name is read about once for each of its first bytes and not once a comparison:
// the names lie all over the text.
void CIniFile::SortByName(Section* first, Section* last, size_t depth) const {
    if (last - first <= kFewSections || depth == kBucketDepth) {
        std::sort(first, last, [&](const Section& a, const Section& b) {
            const int order = CompareNames(a, b);
            return order != 0 ? order < 0 : a.named < b.named;
        });
        return;
    }
    const std::array<uint32_t, kBuckets + 1> starts = SortIntoBuckets(first, last, depth);
    // Those whose names end here have one name, and the first of them gives its spelling.
    std::sort(first, first + starts[1], [](const Section& a, const Section& b) { return a.named < b.named; });
    for (size_t key = 1; key < kBuckets; ++key) {
        if (starts[key + 1] - starts[key] > 1) SortByName(first + starts[key], first + starts[key + 1], depth + 1);
    }
}

std::array<uint32_t, CIniFile::kBuckets + 1> CIniFile::SortIntoBuckets(Section* first, Section* last,
                                                                       size_t depth) const {
    std::array<uint32_t, kBuckets + 1> starts{};
    for (const Section* section = first; section != last; ++section) ++starts[BucketOf(*section, depth) + 1];
    for (size_t key = 0; key < kBuckets; ++key) starts[key + 1] += starts[key];
    std::array<uint32_t, kBuckets> filled;
    std::copy_n(starts.begin(), kBuckets, filled.begin());
    for (size_t key = 0; key < kBuckets; ++key) {
        while (filled[key] != starts[key + 1]) {
            Section moving = first[filled[key]];
            for (size_t at = BucketOf(moving, depth); at != key; at = BucketOf(moving, depth)) {
                std::swap(moving, first[filled[at]++]);
            }
            first[filled[key]++] = moving;
        }
    }
    return starts;
}

// 0 when the name has no more bytes, else one more than its byte there, in lower case, as names are compared.
size_t CIniFile::BucketOf(const Section& section, size_t depth) const {
    size_t at = 0;
    for (const char c : NameOf(section)) {
        if (c != '\r' && at++ == depth) return 1 + static_cast<unsigned char>(ToLower(c));
    }
    return 0;
}

// Sorting compares most pairs of names within their first bytes, so those are read where they stand, before the ends of
// the lines are looked for.
int CIniFile::CompareNames(const Section& a, const Section& b) const {
    const char* x = NameStart(a);
    const char* y = NameStart(b);
    size_t same = 0;
    for (; IsPlainNameByte(x[same]) && IsPlainNameByte(y[same]); ++same) {
        const auto lowerX = static_cast<unsigned char>(ToLower(x[same]));
        const auto lowerY = static_cast<unsigned char>(ToLower(y[same]));
        if (lowerX != lowerY) return lowerX < lowerY ? -1 : 1;
    }
    const std::string_view nameA = NameOf(a), nameB = NameOf(b);
    return CompareNoCase(nameA.substr(std::min(same, nameA.size())), nameB.substr(std::min(same, nameB.size())));
}

// A header line holds its '[' and ']', which end these walks.
const char* CIniFile::NameStart(const Section& section) const {
    const char* at = text_.data() + section.named;
    while (IsBlankOrCr(*at)) ++at;
    for (++at; IsBlankOrCr(*at);) ++at;
    return at;
}

std::string_view CIniFile::NameOf(const Section& section) const {
    return HeaderName(FirstLine(text_.substr(section.named)));
}

CIniFile::CSection CIniFile::SectionAt(size_t index) const {
    std::string_view lines = text_.substr(sections_[index].read);
    TakeLine(lines);
    return {NameOf(sections_[index]), lines};
}

}  // namespace kwb
