/*
 * Reads category definitions from INI text and serves them by position or by id. The list owns the
 * definitions, and both lookups return pointers into it, valid as long as the list lives.
 */
#include "url/model/url_cat_list.hpp"

#include "kwb/base/numbers.hpp"
#include "kwb/text/ini_file.hpp"

namespace VORNSDK {

std::vector<CategoryDefinition> ReadCategoryDefinitions(std::string_view iniText) {
    kwb::CIniFile ini;
    ini.LoadFromString(iniText);
    std::vector<CategoryDefinition> definitions;
    for (const kwb::CIniFile::CSection section : ini.Sections()) {
        definitions.push_back({.id = kwb::ParseInt32(section.GetName()),
                               .name = section.GetValue("Name").value_or(""),
                               .description = section.GetValue("Description").value_or("")});
    }
    return definitions;
}

CUrlCatList::CUrlCatList(std::vector<CategoryDefinition> definitions) : definitions_(std::move(definitions)) {
    // The vector is const and already filled here, so the addresses of its elements stay valid. A
    // repeated id overwrites the earlier pointer, while GetAt still reaches both definitions.
    for (const CategoryDefinition& definition : definitions_) byId_[definition.id] = &definition;
}

const CategoryDefinition* CUrlCatList::GetAt(int32_t position) const {
    return position >= 0 && position < GetCount() ? &definitions_[position] : nullptr;
}

const CategoryDefinition* CUrlCatList::Get(int32_t id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

}  // namespace VORNSDK
