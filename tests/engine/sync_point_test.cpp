#include <gtest/gtest.h>

#include "engine/services.hpp"
#include "kwb/platform/clock.hpp"
#include "standins/center/center.hpp"
#include "standins/center/login.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using standin::Op;

TEST(SyncPoints, AFailedFirstCleanWaitsForTheShortInterval) {
    standin::Center center;
    center.Service<standin::Login>().Set("X-ShortSyncInterval", "7");
    const test::TempFolder folder;
    EngineContext context(center.Config() + ";TempDir=" + folder.Path());
    context.Broker().Init({.settings = context.StartUpSettings(), .stats = &context.Stats()});
    Services services(context);
    const struct {
        const char* name;
        Op delta;
        std::function<void(const ServiceCycle&)> clean;
    } cleans[] = {
        {"anti-spam", Op::GetAntiSpamCacheDelta,
         [&](const ServiceCycle& cycle) { services.messages.HandleAntiSpamSyncPoint(cycle); }},
        {"web security", Op::GetWebSecCacheDelta, [&](const ServiceCycle& cycle) { services.urls.CleanCache(cycle); }},
    };
    for (const auto& [name, delta, clean] : cleans) {
        const CPtr<CSession> session = context.Broker().GetSession();
        const ServiceCycle cycle{.session = session, .settings = *session->GetSettings(), .wasActive = true};
        center.Script({.op = delta, .opStatus = 1});
        EXPECT_ANY_THROW(clean(cycle));
        const auto asksAfter = [&](std::chrono::minutes passed) {
            const size_t before = center.Count(delta);
            kwb::Clock::Advance(passed);
            clean(cycle);
            return center.Count(delta) > before;
        };
        EXPECT_FALSE(asksAfter(0min)) << name;
        EXPECT_FALSE(asksAfter(6min)) << name;
        EXPECT_TRUE(asksAfter(1min)) << name;
        EXPECT_FALSE(asksAfter(0min)) << name;
    }
    services.Stop();
}

}  // namespace
}  // namespace VORNSDK
