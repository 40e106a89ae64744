#include <cstdlib>
#include <thread>

#include "tests/e2e/support/engine_fixture.hpp"
#include "tests/support/few_threads.hpp"

namespace test {
namespace {

using standin::Fault;
using standin::Op;
using LifeCycle = EngineFixture;

constexpr char kNoTimeOuts[] = "RequestTimeout=600000;ReceiveTimeout=600000";

TEST_F(LifeCycle, ABadConfigurationFailsOnThatThreadAloneAndLeavesNothingRunning) {
    const std::string unwritable = folder.Write("file", "") + "/below";
    const struct {
        std::string config;
        std::string text;
    } cases[] = {
        {"Port=80", "ServerAddress not specified or invalid"},
        {Config("ProxyAuth=Digest"), "Invalid proxy authentication"},
        {Config("TempDir=" + unwritable),
         "Could not access temporary directory " + unwritable +
             "/, please check the access rights or change the location using TempDir=<Directory> in the Connection "
             "String"},
        {Config("OSRegex=(open"), "CPCRE:CPCRE(sPattern, nOptions):Compilation failed  - PCRE2 error number: 114"},
    };
    const size_t threads = ThreadCount();
    for (const auto& c : cases) {
        EXPECT_EQ(ZSDKMain_Create(c.config.c_str()), nullptr) << c.config;
        std::jthread([] { EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_NONE, 0, "")); }).join();
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 2, c.text));
    }
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }));
}

// Far more asynchronous clients than the system lets start: the engine refuses and stops those that did start.
TEST_F(LifeCycle, RefusesToStartWhenTheSystemRefusesItsThreads) {
    constexpr int kThreadsThatMayStart = 40;
    const size_t threads = ThreadCount();
    {
        const FewThreads few(kThreadsThatMayStart);
        if (!few.Refusal().empty()) GTEST_SKIP() << few.Refusal();
        const Engine engine(ZSDKMain_Create(Config("AsyncThreads=100000;BackgroundConnection=0").c_str()));
        EXPECT_EQ(engine, nullptr);
    }
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, "Resource temporarily unavailable"));
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }));
}

TEST_F(LifeCycle, TheErrorRecordOutlastsSuccessesUntilTheThreadDetaches) {
    const Engine engine = Start();
    EXPECT_EQ(ZSDKMain_Create(nullptr), nullptr);

    EXPECT_EQ(Take(ZSDKMain_GetVersion(engine)), "Orvanta-Version-VORNSDK=8.02.0000.10");
    EXPECT_EQ(ZSDKMain_Log2Center(engine, nullptr) + ZSDKMain_ReportMessage(engine, nullptr), 0);
    EXPECT_EQ(ZSDKMain_Close(nullptr), 0);
    EXPECT_EQ(ZSDKThread_Attach(), 1);
    EXPECT_EQ(ZSDKException_GetErrorCode(), 2);

    EXPECT_EQ(ZSDKThread_Detach(), 1);
    EXPECT_EQ(ZSDKThread_Detach(), 0);
    EXPECT_EQ(ZSDKException_GetErrorCode(), 0);
    EXPECT_THAT(center.Requests(), testing::IsEmpty());
}

TEST_F(LifeCycle, ClosesPromptlyWhileTheCenterNeverAnswers) {
    center.Script({.times = Fault::kAlways, .delay = Fault::kNever});
    const size_t threads = ThreadCount();
    for (const char* transport : {"", ";UseLibcurl=0;WebSecZeroLatencyMode=0"}) {
        const size_t logins = center.Count(Op::Auth);
        Engine engine = StartWithBackground(kNoTimeOuts + std::string(transport));
        ASSERT_TRUE(center.WaitFor(Op::Auth, logins + 1));

        const auto start = std::chrono::steady_clock::now();
        engine.Reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << transport;
        EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; })) << transport;
    }
}

TEST_F(LifeCycle, AHostMayExitWithoutClosing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto exitWhileBusy = [this] {
        center.Script({.op = Op::Ping, .times = Fault::kAlways, .delay = Fault::kNever});
        const Engine engine = StartWithBackground(kNoTimeOuts);
        std::exit(center.WaitFor(Op::Ping) ? 7 : 1);
    };
    EXPECT_EXIT(exitWhileBusy(), testing::ExitedWithCode(7), "^$");
}

TEST_F(LifeCycle, TwoEnginesWorkSideBySideThroughForcedLogins) {
    Login().SetTicketLifetime(600);
    const Engine engines[] = {StartWithBackground("ValidateConnectionInterval=1;InstanceId=one"),
                              StartWithBackground("ValidateConnectionInterval=1;InstanceId=two")};
    std::vector<std::jthread> hosts;
    for (int i = 0; i < 4; ++i) {
        ZSDKMain* const engine = engines[i % 2];
        ASSERT_EQ(ZSDKMain_Authenticate(engine), 0);
        hosts.emplace_back([engine](std::stop_token stop) {
            while (!stop.stop_requested()) ASSERT_NE(Take(ZSDKMain_ClassifyIP(engine, "192.0.2.1")), kNull);
        });
    }
    for (const char* id : {"InstanceId=one", "InstanceId=two"}) {
        EXPECT_TRUE(center.WaitFor(
            [id](const auto& r) { return r.Has(Op::Auth) && r.fields.at("credential").find(id) != std::string::npos; },
            3));
    }
}

TEST(AsyncContext, StartsWithoutResultsAndItsSettersReturnTheirArgument) {
    const AsyncContext context(ZSDKAsyncContext_CreateAsyncContext());
    const ZSDKOnFinishCallback onFinish = [](void*) {};
    const ZSDKOnErrorCallback onError = [](void*, int32_t, const char*) { return 0; };
    int data = 0;

    EXPECT_EQ(ZSDKAsyncContext_SetOnFinishCallback(context, onFinish), onFinish);
    EXPECT_EQ(ZSDKAsyncContext_SetOnErrorCallback(context, onError), onError);
    EXPECT_EQ(ZSDKAsyncContext_SetData(context, &data), &data);
    EXPECT_EQ(ZSDKAsyncContext_GetClass(context), nullptr);
    EXPECT_EQ(ZSDKAsyncContext_GetUrlCat(context), nullptr);
}

}  // namespace
}  // namespace test
