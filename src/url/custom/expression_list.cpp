/*
 * Keeps one immutable act per pattern and edits the list by replacing acts, never by changing
 * them. That is what lets a copied list be edited while another thread matches against the
 * original.
 */
#include "url/custom/expression_list.hpp"

#include "url/custom/category_sets.hpp"
#include "url/model/record_text.hpp"

namespace VORNSDK {

kwb::CRefCount<const CPCRERuleAct> ExpressionList::Insert(std::string_view pattern, const Categories& ids) {
    const auto held = expressions_.find(pattern);
    if (held == expressions_.end()) {
        // The act is built before anything is stored, so a pattern that does not compile leaves
        // the list unchanged and uses up no serial.
        const auto act = kwb::MakeRef<CPCRERuleAct>(UrlRule{.pattern = std::string(pattern), .values = ids});
        expressions_.emplace(pattern, Expression{act, nextSerial_++});
        return act;
    }
    Categories merged = held->second.act->GetValues();
    MergeCategories(merged, ids);
    // The serial is kept, so a pattern that gains categories keeps its place in the dump.
    held->second.act = held->second.act->WithValues(std::move(merged));
    return held->second.act;
}

void ExpressionList::Delete(std::string_view pattern, const Categories& ids, CategoryScope scope) {
    const auto held = expressions_.find(pattern);
    if (held == expressions_.end()) {
        // There is nothing to delete, but the author still learns of a mistyped pattern.
        kwb::CPCRE().Compile(pattern);
        return;
    }
    Categories remaining = held->second.act->GetValues();
    SubtractCategories(remaining, ids, scope);
    if (remaining.empty()) {
        // An expression without categories could add nothing to a match, so it goes with its last
        // one: {5, 7} less 5 stays as {7}, and less 7 after that is erased.
        expressions_.erase(held);
    } else {
        held->second.act = held->second.act->WithValues(std::move(remaining));
    }
}

void ExpressionList::Match(std::string_view text, Categories& categories) const {
    for (const auto& [pattern, expression] : expressions_) {
        if (expression.act->Matches(text)) MergeCategories(categories, expression.act->GetValues());
    }
}

void ExpressionList::Dump(std::string& text) const {
    // expressions_ is sorted by pattern, so the acts are sorted again by serial to get the order
    // of insertion.
    std::map<uint32_t, const CPCRERuleAct*> byAge;
    for (const auto& [pattern, expression] : expressions_) byAge[expression.serial] = expression.act.Get();
    for (const auto& [serial, act] : byAge) text += DumpRule(*act, "\t");
}

}  // namespace VORNSDK
