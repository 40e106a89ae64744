#pragma once

#include <string>
#include <string_view>

#include "url/model/url_record.hpp"
#include "url/model/url_rules.hpp"

// Records as text, for traces, dumps and the cache file.
namespace VORNSDK {

// "5,7,"
std::string FormatCategoryIds(const Categories& categories);
// "2 5,7,"
std::string FormatCategories(const Categories& categories);

// What follows a record's key: " 2 5,7, 0 1", where the last two are the pending and the deleted flag.
std::string FormatRecordContent(const CUrlCatInternal& record);

// One line, beginning with the prefix.
std::string DumpRule(const CPCRERuleAct& act, std::string_view prefix);

}  // namespace VORNSDK
