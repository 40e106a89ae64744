#pragma once

#include <string>
#include <string_view>

#include "engine/engine_context.hpp"
#include "engine/repeat_timer.hpp"
#include "url/custom/custom_categories_engine.hpp"

namespace VORNSDK {

// Custom URL categories. Each operation starts their engine if need be, and throws CLogicError 1 when what it asks for
// is switched off.
class CustomCategoryService {
public:
    explicit CustomCategoryService(EngineContext& context)
        : context_(context), engine_(context.StartUpSettings(), context.Stats()) {}

    // Does not wait for the Center as long as there is a ticket, be it from an earlier run.
    CPtr<CUrlCat> CustomClassifyUrl(std::string_view url);

    CPtr<CUrlCatList> GetWebSecCustomCatList();
    CPtr<CUrlCatList> GetWebSecLocalCustomCatList();
    std::string ValidateLocalCustomCategories(const LocalCategoryFiles& files);

    // Does nothing while both sides are switched off.
    void Start(const CPtr<CSettings>& settings) { engine_.EnsureInit(settings); }
    // The service-manager thread's step.
    void SyncLocalFiles(const CPtr<CSettings>& settings);
    void Stop() noexcept { engine_.Shutdown(); }

private:
    CPtr<CSettings> CenterSettings() { return context_.Broker().GetSession()->GetSettings(); }

    EngineContext& context_;
    CCustomCategoriesEngine engine_;
    RepeatTimer listsTimer_{RepeatTimer::First::AfterInterval};
    RepeatTimer definitionsTimer_{RepeatTimer::First::AfterInterval};
};

}  // namespace VORNSDK
