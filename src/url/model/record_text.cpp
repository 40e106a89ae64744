/*
 * Builds the text of records and rules from one shared piece, the category ids with a comma after
 * each, so that both write a set in the same way.
 */
#include "url/model/record_text.hpp"

#include "kwb/base/format.hpp"

namespace VORNSDK {

std::string FormatCategoryIds(const Categories& categories) {
    std::string text;
    // An empty set gives an empty text, so FormatCategories then returns a zero and a space, with
    // nothing after them.
    for (const CategoryId id : categories) (text += std::to_string(id)) += ',';
    return text;
}

std::string FormatCategories(const Categories& categories) {
    return std::to_string(categories.size()) + ' ' + FormatCategoryIds(categories);
}

std::string FormatRecordContent(const CUrlCatInternal& record) {
    const RecordFlags flags = record.GetFlags();
    return ' ' + FormatCategories(record.GetCategories()) + (flags.pending ? " 1" : " 0") +
           (flags.deleted ? " 1" : " 0");
}

std::string DumpRule(const CPCRERuleAct& act, std::string_view prefix) {
    std::string line(prefix);
    kwb::AppendFormat(line, "Type=%d NumCats=%zu Cats=[", static_cast<int>(act.GetType()), act.GetValues().size());
    line += FormatCategoryIds(act.GetValues()) + "] Pattern=[" + act.GetPattern() + ']';
    if (!act.GetText().empty()) line += ' ' + act.GetText();
    return line + '\n';
}

}  // namespace VORNSDK
