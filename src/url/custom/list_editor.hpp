#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/custom/custom_url_map.hpp"
#include "url/key/effective_tld.hpp"

namespace VORNSDK {

// Applies the lines of one side's lists to a map that no lookup can see yet.
class ListEditor {
public:
    // What an insert without categories gives.
    static constexpr CategoryId kNoCategory = 0xFFFF;

    // All of them must outlive the editor.
    ListEditor(CustomUrlMap& map, CategoryScope scope, const CEffectiveTldService& tlds)
        : map_(map), scope_(scope), tlds_(tlds) {}

    // Takes a line that is neither empty nor a comment. Returns why it was refused, and has then changed nothing.
    std::optional<std::string> ProcessUrlLine(std::string_view line);

private:
    // All of these throw ListLineError.
    void Insert(const ListCommand& command, std::string_view target, const Categories& ids);
    void InsertUrl(std::string_view url, const Categories& ids);
    void InsertExpression(UrlPart part, std::string_view expression, const Categories& ids);
    void InsertDomainWithExpression(std::string_view text, const Categories& ids);
    void Delete(const ListCommand& command, std::string_view target, const Categories& ids);
    void DeleteUrl(std::string_view url, const Categories& ids);
    void DeleteExpression(UrlPart part, std::string_view expression, const Categories& ids);
    void DeleteDomainWithExpression(std::string_view text, const Categories& ids);

    // `caller` is for the trace.
    std::optional<std::string> KeyOf(std::string_view url, const char* caller) const;

    CustomUrlMap& map_;
    const CategoryScope scope_;
    const CEffectiveTldService& tlds_;
};

}  // namespace VORNSDK
