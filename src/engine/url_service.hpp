#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/async_context.hpp"
#include "engine/engine_context.hpp"
#include "engine/repeat_timer.hpp"
#include "engine/service_cycle.hpp"
#include "url/engine/websec_engine.hpp"

namespace VORNSDK {

// The URL operations of the engine. The first that has a session starts the URL engine.
class UrlService {
public:
    explicit UrlService(EngineContext& context);

    // With a context it tells that of the outcome, whatever it is, and returns nothing.
    CPtr<CUrlCat> ClassifyUrl(std::string_view url, const CallerTexts& texts, CAsyncContext* asyncContext);
    CPtr<CUrlCat> ClassifyUrlCore(const UrlRequest& request);
    CPtr<CUrlCatList> GetWebSecCatList();

    // Neither needs the Center. With a time to live, the file gets the preloaded format.
    void SaveWebSecCache(std::string_view path, std::optional<int32_t> preloadedTtl);
    void LoadWebSecCache(std::string_view path);

    // Steps of the service-manager thread.
    void CleanCache(const ServiceCycle& cycle);
    void ReloadTldList(const ServiceCycle& cycle);

    CWebSecEngine& Engine() { return engine_; }

private:
    CPtr<CUrlCat> ClassifyOrNotify(const UrlRequest& request, const CAsyncContext& asyncContext);
    void InitIfLoggedIn();

    EngineContext& context_;
    CWebSecEngine engine_;
    RepeatTimer cleanTimer_{RepeatTimer::First::AtOnce};
    RepeatTimer tldTimer_{RepeatTimer::First::AtOnce};
};

}  // namespace VORNSDK
