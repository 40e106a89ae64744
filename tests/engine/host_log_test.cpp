#include "engine/host_log.hpp"

#include <gtest/gtest.h>

#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"
#include "kwb/threads/thread.hpp"
#include "tests/support/waiting.hpp"

namespace VORNSDK {
namespace {

TEST(HostLog, ACallbackThatWaitsInTheEngineIsNotUnwoundByAStop) {
    static std::string logged;
    SetHostLogCallback([](int32_t, const char* text) {
        kwb::CancellationPoint();
        logged = text;
    });
    kwb::KWBEvent started;
    const auto thread = kwb::KWBThread::Create([&] {
        started.Set();
        kwb::WaitForStop(kwb::kForever);
        kwb::KwbTraceDiag(kwb::kDiagNotice, "stopping");
    });
    EXPECT_TRUE(started.Wait(test::kPatience));
    thread->Stop();
    SetHostLogCallback(nullptr);
    EXPECT_EQ(logged, "stopping");
}

}  // namespace
}  // namespace VORNSDK
