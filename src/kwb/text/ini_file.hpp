#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwb {

// INI text as sections of keys and values. Names and keys are found, and sections visited in order, without regard to
// case. It reads the text where it stands, which must outlive the reader and its sections: what it keeps is 8 bytes a
// section, and a key is looked up in the lines of its section.
class CIniFile {
public:
    // Offsets are 32 bits. No download comes near it.
    static constexpr size_t kMaxTextSize = UINT32_MAX;

    class CSection {
    public:
        std::string GetName() const;
        // The last line of that key wins.
        std::optional<std::string> GetValue(std::string_view key) const;

    private:
        friend class CIniFile;
        CSection(std::string_view name, std::string_view lines) : name_(name), lines_(lines) {}

        std::string_view name_;   // as it stands between the brackets, trimmed
        std::string_view lines_;  // from the line after the header to the end of the text
    };

    class SectionIterator {
    public:
        SectionIterator(const CIniFile& ini, size_t index) : ini_(&ini), index_(index) {}
        CSection operator*() const { return ini_->SectionAt(index_); }
        SectionIterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const SectionIterator& other) const { return index_ == other.index_; }

    private:
        const CIniFile* ini_;
        size_t index_;
    };

    struct SectionRange {
        SectionIterator first, last;
        SectionIterator begin() const { return first; }
        SectionIterator end() const { return last; }
    };

    // Accepts any text; beyond kMaxTextSize it is not read. Lines end at LF and CRs are dropped wherever they stand.
    // Only '#' starts a comment line, lines before the first section are ignored, a line without '=' is a key with an
    // empty value, and a repeated key or section replaces the earlier one; the section keeps its first spelling.
    void LoadFromString(std::string_view text);

    std::optional<CSection> GetSection(std::string_view name) const;
    SectionRange Sections() const { return {{*this, 0}, {*this, sections_.size()}}; }

private:
    // Offsets of header lines: the one whose name is kept, and the one whose lines are.
    struct Section {
        uint32_t named;
        uint32_t read;
    };

    static constexpr size_t kBuckets = 257;

    size_t CountEntries() const;
    void SortByName(Section* first, Section* last, size_t depth) const;
    std::array<uint32_t, kBuckets + 1> SortIntoBuckets(Section* first, Section* last, size_t depth) const;
    size_t BucketOf(const Section& section, size_t depth) const;
    int CompareNames(const Section& a, const Section& b) const;
    const char* NameStart(const Section& section) const;
    std::string_view NameOf(const Section& section) const;
    CSection SectionAt(size_t index) const;

    std::string_view text_;
    std::vector<Section> sections_;  // in the order of their names
};

}  // namespace kwb
