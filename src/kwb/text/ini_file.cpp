#include "kwb/text/ini_file.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

// CRs are dropped before a line is trimmed, which comes to trimming them too and skipping those within.
bool IsBlankOrCr(char c) { return IsBlank(c) || c == '\r'; }

std::string_view TakeLine(std::string_view& text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    return Trim(line, IsBlankOrCr);
}

std::string_view FirstLine(std::string_view text) { return TakeLine(text); }

bool IsSectionHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

std::string_view HeaderName(std::string_view line) { return Trim(line.substr(1, line.size() - 2), IsBlankOrCr); }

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
        if (CompareNoCase(Trim(line.substr(0, equals), IsBlankOrCr), key) != 0) continue;
        value = equals == line.npos ? "" : Trim(line.substr(equals + 1), IsBlankOrCr);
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
    for (std::string_view rest = text_; !rest.empty();) {
        const auto offset = static_cast<uint32_t>(rest.data() - text_.data());
        if (!IsSectionHeader(TakeLine(rest))) continue;
        const Section section{offset, offset};
        // A run of one name costs nothing more.
        if (!sections_.empty() && CompareNoCase(NameOf(sections_.back()), NameOf(section)) == 0) {
            sections_.back().read = offset;
        } else {
            sections_.push_back(section);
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
