#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kwb/text/pcre.hpp"
#include "url/custom/custom_url_map.hpp"
#include "url/key/effective_tld.hpp"

namespace VORNSDK {

// One list's expressions took more than ListEditor::MostExpressionBytes() allows. The list is to be read no further.
class ListTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies the lines of one side's lists to a map that no lookup can see yet.
class ListEditor {
public:
    // What an insert without categories gives.
    static constexpr CategoryId kNoCategory = 0xFFFF;
    // What the expressions that one list names may take, compiled with their machine code, each counted once: this
    // much, and kListExpressionBytesPerExpression for each of them. An ordinary expression takes a kilobyte or two,
    // and one that repeats a group some hundred times ten kilobytes; but a short pattern may compile to far more.
    static constexpr uint64_t kMaxListExpressionBytes = uint64_t{64} << 20;
    static constexpr uint64_t kListExpressionBytesPerExpression = 16 << 10;

    // Each list starts afresh.
    void StartList() {
        listExpressionBytes_ = 0;
        chargedPatterns_.clear();
        expressionsTooLarge_ = 0;
    }
    // What the expressions of the list read so far may take.
    uint64_t MostExpressionBytes() const {
        return kMaxListExpressionBytes + kListExpressionBytesPerExpression * chargedPatterns_.size();
    }

    // All of them must outlive the editor.
    ListEditor(CustomUrlMap& map, CategoryScope scope, const CEffectiveTldService& tlds)
        : map_(map), scope_(scope), tlds_(tlds) {}

    // The inserts of the list read so far refused because their expression compiled to more than
    // kwb::CPCRE::kMaxCompiledSize: unlike a mistyped line, a bound of ours, of which the host is told.
    size_t ExpressionsTooLarge() const { return expressionsTooLarge_; }

    // Takes a line that is neither empty nor a comment. Returns why it was refused, and has then changed nothing.
    // Throws ListTooLarge once the list's expressions, this line's included, take more than MostExpressionBytes().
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
    void ChargeExpression(const CPCRERuleAct& act);
    [[noreturn]] void RefuseInsertedExpression(const char* function, std::string_view expression,
                                               const kwb::CPCREException& error);

    CustomUrlMap& map_;
    const CategoryScope scope_;
    const CEffectiveTldService& tlds_;
    uint64_t listExpressionBytes_ = 0;
    size_t expressionsTooLarge_ = 0;
    // Those of this list, held until it ends so that none that went is taken for one that came after it.
    std::unordered_map<const kwb::CPCRE*, kwb::CRefCount<const kwb::CPCRE>> chargedPatterns_;
};

}  // namespace VORNSDK
