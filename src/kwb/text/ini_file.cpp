#include "kwb/text/ini_file.hpp"

#include <algorithm>

namespace kwb {
namespace {

// Takes the first line off `text`. A CR is dropped wherever it stands.
std::string TakeLine(std::string_view& text) {
    std::string line(text.substr(0, text.find('\n')));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    std::erase(line, '\r');
    return line;
}

}  // namespace

std::optional<std::string> CIniFile::CSection::GetValue(std::string_view key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void CIniFile::LoadFromString(std::string_view text) {
    CSection* section = nullptr;
    while (!text.empty()) {
        const std::string untrimmed = TakeLine(text);
        const std::string_view line = Trim(untrimmed);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = &sections_[std::string(Trim(line.substr(1, line.size() - 2)))];
            section->values_.clear();
        } else if (section) {
            const size_t equals = line.find('=');
            const std::string_view value = equals == line.npos ? "" : Trim(line.substr(equals + 1));
            section->values_[std::string(Trim(line.substr(0, equals)))] = value;
        }
    }
}

const CIniFile::CSection* CIniFile::GetSection(std::string_view name) const {
    const auto found = sections_.find(name);
    return found == sections_.end() ? nullptr : &found->second;
}

}  // namespace kwb
