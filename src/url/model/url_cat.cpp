/*
 * Turns the end of a lookup into the answer object that the host holds. FromRecord takes the
 * received categories or their translation, cuts them to the limit, and then adds the flags, key,
 * parser and shape. The unknown flag is judged by the received categories, not by the translated
 * ones.
 */
#include "url/model/url_cat.hpp"

#include "vornsdk/zsdk.h"

namespace VORNSDK {
namespace {

constexpr CategoryId kDroppedCategory = 32767;
constexpr size_t kCategoryLimit = 5;

// Categories without a mapping fall away. When all that is left has been dropped on purpose, the URL counts as unknown.
Categories Translate(const Categories& categories, const CategoryMap& map) {
    Categories translated;
    bool dropped = false;
    for (const CategoryId id : categories) {
        const auto targets = map.find(id);
        if (targets == map.end()) continue;
        for (const CategoryId target : targets->second) {
            if (target == kDroppedCategory) {
                dropped = true;
            } else if (std::ranges::find(translated, target) == translated.end()) {
                translated.push_back(target);
            }
        }
    }
    // With 7 mapped only to 32767, a received 7 leaves nothing and gives the unknown category, or
    // the first target of that category's own mapping. With 7 mapped to 32767 and 9, the result is
    // 9. Ids that merely lack a mapping leave the set empty.
    if (!translated.empty() || !dropped) return translated;
    const auto unknown = map.find(kUnknownCategory);
    return {unknown == map.end() ? kUnknownCategory : unknown->second.front()};
}

}  // namespace

CPtr<CUrlCat> CUrlCat::FromRecord(UrlAnswer answer, const WebSecExSettings& settings) {
    const CUrlCatInternal& record = *answer.record;
    const Categories& received = record.GetCategories();
    const CategoryMap& map = settings.categoryMap;

    // The first category alone decides whether the set is translated.
    const bool translates = !received.empty() && map.contains(received.front());
    Categories categories = translates ? Translate(received, map) : received;
    // The cut comes after the translation, since one id may have several targets; the first five
    // in translated order stay.
    if (settings.limitCategoriesAmount && categories.size() > kCategoryLimit) categories.resize(kCategoryLimit);

    CPtr<CUrlCat> result = MakeObject<CUrlCat>(std::move(categories));
    const bool translatedUnknown =
        translates && record.ContainsCategory(kUnknownCategory) && map.contains(kUnknownCategory);
    if (translatedUnknown && !record.GetFlags().pending) result->flags_ |= ZSDK_URL_FLAG_UNKNOWN;
    if (answer.embedded) result->flags_ |= ZSDK_URL_FLAG_EMBEDDED;
    result->cacheKey_ = record.GetKey();
    result->parser_ = std::move(answer.parser);
    result->shape_ = record.GetShape();
    result->conclusive_ = answer.conclusive;
    return result;
}

}  // namespace VORNSDK
