#include "engine/url_service.hpp"

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "url/key/tld_provider.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

UrlService::UrlService(EngineContext& context)
    : context_(context), engine_(context.StartUpSettings()->Config().webSec, context.Broker(), context.Stats()) {}

CPtr<CUrlCat> UrlService::ClassifyUrl(std::string_view url, const CallerTexts& texts, CAsyncContext* asyncContext) {
    const UrlRequest request{.url = url, .texts = texts, .hasContext = asyncContext != nullptr};
    if (!asyncContext) return ClassifyUrlCore(request);

    // The host may close its context from inside the callback.
    const CPtr<CAsyncContext> held = asyncContext;
    if (CPtr<CUrlCat> result = ClassifyOrNotify(request, *held)) held->FinishWithUrlCat(std::move(result));
    return nullptr;
}

CPtr<CUrlCat> UrlService::ClassifyUrlCore(const UrlRequest& request) {
    kwb::http::CStaticRecurrentDownloader::MarkAllActive();
    const CPtr<CSession> session = context_.GetClassificationSession();
    const CSettings& settings = *session->GetSettings();
    engine_.Init(settings);
    return engine_.ClassifyUrl(settings, request);
}

CPtr<CUrlCat> UrlService::ClassifyOrNotify(const UrlRequest& request, const CAsyncContext& asyncContext) try {
    return ClassifyUrlCore(request);
} catch (const CException& error) {
    kwb::KwbTrace("ClassifyUrl Async %s", kwb::MaskUrlPasswords(error.Text()).c_str());
    asyncContext.NotifyError(error.Code(), error.Text());
    return nullptr;
} catch (...) {
    kwb::RethrowIfCancellation();
    kwb::KwbTrace("ClassifyUrl Async unknown exception");
    asyncContext.NotifyError(0, "");
    return nullptr;
}

CPtr<CUrlCatList> UrlService::GetWebSecCatList() {
    engine_.Init(*context_.Broker().GetSession()->GetSettings());
    return engine_.GetWebSecCatList();
}

void UrlService::SaveWebSecCache(std::string_view path, std::optional<int32_t> preloadedTtl) {
    kwb::KwbTrace("CMain::SaveWebSecCache() - Save cache");
    InitIfLoggedIn();
    engine_.SaveWebSecCache(std::string(path), preloadedTtl);
    kwb::KwbTrace("CMain::SaveWebSecCache() - Save cache finished");
}

void UrlService::LoadWebSecCache(std::string_view path) {
    kwb::KwbTrace("CMain::LoadWebSecCache() - Load cache");
    InitIfLoggedIn();
    engine_.LoadWebSecCache(std::string(path));
    kwb::KwbTrace("CMain::LoadWebSecCache() - Load cache finished");
}

// Before a login the addresses of the downloads are not known, and the start happens only once.
void UrlService::InitIfLoggedIn() {
    const SafeSession safe = context_.Broker().GetSafeSession();
    if (safe.hasTicket) engine_.Init(*safe.session->GetSettings());
}

void UrlService::CleanCache(const ServiceCycle& cycle) {
    engine_.Init(cycle.settings);
    if (!engine_.MaySynchronizeCache() || !cleanTimer_.IsDue(cycle.settings.Ext().service.shortSyncInterval)) return;
    kwb::KwbTrace("CMain::ServiceManagerThread() - Clean web security cache FP values");
    cleanTimer_.Begin();
    engine_.SynchronizeCache(*cycle.session);
    cleanTimer_.Restart();
}

void UrlService::ReloadTldList(const ServiceCycle& cycle) {
    if (!tldTimer_.IsDue(cycle.settings.Ext().service.longSyncInterval)) return;
    CWebSecTldServiceProvider::Instance().LoadTldList(cycle.settings);
    tldTimer_.Restart();
}

}  // namespace VORNSDK
