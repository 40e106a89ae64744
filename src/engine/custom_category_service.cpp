/*
 * Answers custom category requests by choosing the settings, starting the engine with them and
 * then passing the request on. Classification can use a session that merely has a ticket, while
 * the list and validation calls take their settings from GetSession. The list calls check their
 * switch before Start, so a disabled feature starts nothing.
 */
#include "engine/custom_category_service.hpp"

#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

CPtr<CUrlCat> CustomCategoryService::CustomClassifyUrl(std::string_view url) {
    const SafeSession safe = context_.Broker().GetSafeSession();
    if (safe.hasTicket) {
        Start(safe.session->GetSettings());
    } else {
        Start(CenterSettings());
    }
    return engine_.CustomClassifyUrl(url);
}

CPtr<CUrlCatList> CustomCategoryService::GetWebSecCustomCatList() {
    const CPtr<CSettings> settings = CenterSettings();
    if (!settings->IsCustomCategoriesEnabled())
        throw CLogicError(kErrorGeneral, "System wide custom categories feature is disabled.");
    Start(settings);
    return engine_.GetWebSecCustomCatList();
}

CPtr<CUrlCatList> CustomCategoryService::GetWebSecLocalCustomCatList() {
    const CPtr<CSettings> settings = CenterSettings();
    if (!settings->Config().webSec.localCustom.enabled)
        throw CLogicError(kErrorGeneral, "Local custom categories feature is disabled.");
    Start(settings);
    return engine_.GetWebSecLocalCustomCatList();
}

std::string CustomCategoryService::ValidateLocalCustomCategories(const LocalCategoryFiles& files) {
    Start(CenterSettings());
    return engine_.ValidateLocalCustomCategories(files);
}

void CustomCategoryService::SyncLocalFiles(const CPtr<CSettings>& settings) {
    if (!settings->Config().webSec.localCustom.enabled) return;

    if (listsTimer_.IsDue(settings->GetCustomCategoriesRefreshInterval())) {
        Start(settings);
        engine_.ReloadLocalFiles();
        // Reached only when Start and the reload did not throw, so a failed attempt does not begin
        // a new interval.
        listsTimer_.Restart();
    }
    // The definitions have a timer and an interval of their own, but an exception from the lists
    // above skips them in this step.
    if (definitionsTimer_.IsDue(settings->GetCustomCategoriesReplKitRefreshInterval())) {
        Start(settings);
        engine_.LoadLocalCCDefFile();
        definitionsTimer_.Restart();
    }
}

}  // namespace VORNSDK
