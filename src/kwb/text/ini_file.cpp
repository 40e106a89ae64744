#include "kwb/text/ini_file.hpp"

#include <algorithm>
#include <array>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

// A repeated name found here costs no entry of its own.
constexpr size_t kRecentNames = 1024;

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
    // Counted first, so that the list is not copied as it grows.
    size_t headers = 0;
    for (std::string_view rest = text_; !rest.empty();) headers += IsSectionHeader(TakeLine(rest));
    sections_.reserve(headers);
    std::array<uint32_t, kRecentNames> recent{};  // positions in the list, plus one
    for (std::string_view rest = text_; !rest.empty();) {
        const auto offset = static_cast<uint32_t>(rest.data() - text_.data());
        const std::string_view line = TakeLine(rest);
        if (!IsSectionHeader(line)) continue;
        const std::string_view name = HeaderName(line);
        uint32_t& seen = recent[HashNoCase(name) % kRecentNames];
        if (seen != 0 && CompareNoCase(NameOf(sections_[seen - 1]), name) == 0) {
            sections_[seen - 1].read = offset;
        } else {
            sections_.push_back({offset, offset});
            seen = static_cast<uint32_t>(sections_.size());
        }
    }
    std::sort(sections_.begin(), sections_.end(), [&](const Section& a, const Section& b) {
        const int order = CompareNoCase(NameOf(a), NameOf(b));
        return order != 0 ? order < 0 : a.named < b.named;
    });

    // Of sections with one name, the first gives its spelling and the last its lines.
    auto kept = sections_.begin();
    for (auto next = sections_.begin(); next != sections_.end(); ++next) {
        if (next != sections_.begin() && CompareNoCase(NameOf(*next), NameOf(kept[-1])) == 0) {
            kept[-1].read = next->read;
        } else {
            *kept++ = *next;
        }
    }
    sections_.erase(kept, sections_.end());
}

std::optional<CIniFile::CSection> CIniFile::GetSection(std::string_view name) const {
    const auto found = std::lower_bound(sections_.begin(), sections_.end(), name, [&](const Section& section, auto) {
        return CompareNoCase(NameOf(section), name) < 0;
    });
    if (found == sections_.end() || CompareNoCase(NameOf(*found), name) != 0) return std::nullopt;
    return SectionAt(static_cast<size_t>(found - sections_.begin()));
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
