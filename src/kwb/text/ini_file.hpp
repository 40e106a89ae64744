#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/base/ascii.hpp"

namespace kwb {

// INI text as sections of keys and values. Names and keys are found, and visited in order, without regard to case.
class CIniFile {
public:
    class CSection {
    public:
        using ValueMap = std::map<std::string, std::string, LessNoCase>;

        std::optional<std::string> GetValue(std::string_view key) const;
        const ValueMap& Values() const { return values_; }

    private:
        friend class CIniFile;
        ValueMap values_;
    };
    using SectionMap = std::map<std::string, CSection, LessNoCase>;

    // Accepts any text. Only '#' starts a comment line, lines before the first section are ignored, a line without
    // '=' is a key with an empty value, and a repeated key or section replaces the earlier one.
    void LoadFromString(std::string_view text);

    // Null when there is none.
    const CSection* GetSection(std::string_view name) const;
    const SectionMap& Sections() const { return sections_; }

private:
    SectionMap sections_;
};

}  // namespace kwb
