#include "standins/center/ip_reputation.hpp"

#include "standins/center/cache_sync.hpp"
#include "tests/e2e/support/engine_fixture.hpp"

namespace test {
namespace {

using standin::Op;
using standin::Request;

// Over libcurl and over the engine's own HTTP client.
class IpReputation : public EngineFixture, public testing::WithParamInterface<bool> {
protected:
    Engine StartOnTransport() const {
        return Start(std::string("ProtocolRetries=100") + (GetParam() ? "" : ";UseLibcurl=0;WebSecZeroLatencyMode=0"));
    }
};

INSTANTIATE_TEST_SUITE_P(, IpReputation, testing::Bool(),
                         [](const auto& info) { return info.param ? "Libcurl" : "OwnClient"; });

TEST_P(IpReputation, LogsInOnceAndSendsEverythingOverOneConnection) {
    center.Service<standin::IpReputation>().Set("192.0.2.1", "risk=high");
    const Engine engine = StartOnTransport();

    EXPECT_EQ(Take(ZSDKMain_ClassifyIP(engine, "192.0.2.1")), "risk=high");
    EXPECT_EQ(Take(ZSDKMain_ClassifyIPEx(engine, "192.0.2.1", "tenant", "extra")), "risk=high");
    EXPECT_EQ(Take(ZSDKMain_ClassifyIPEx(engine, "", "", nullptr)), standin::IpReputation::kUnknown);
    EXPECT_EQ(ZSDKMain_ReportIP(engine, "192.0.2.1 sent spam"), 0);

    const std::vector<Request> requests = center.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_THAT(requests[0].ops, testing::ElementsAre(Op::Auth, Op::GetSettingsEx));
    EXPECT_EQ(requests[0].target, "/Marrowgate/Marrowgate.dll?DoNewRequest");
    const std::string& ticket = requests[0].fields.at("issuedTicket");
    EXPECT_EQ(requests[1].ticket, ticket);
    EXPECT_EQ(requests[2].ticket + "," + requests[2].extraText, "tenant,extra");
    EXPECT_EQ(requests[3].ticket + "," + requests[3].extraText, ticket + ",");
    EXPECT_EQ(requests[3].fields.at("query"), "X-ZYLO-IP:");
    EXPECT_EQ(requests[4].fields.at("report"), "192.0.2.1 sent spam");
    EXPECT_EQ(requests[4].connection, 1u);
}

TEST_P(IpReputation, BadAnswersBecomeErrorsOfTheirKind) {
    constexpr int32_t kGeneral = ZSDK_ERROR_TYPE_GENERAL, kComm = ZSDK_ERROR_TYPE_COMM, kAuth = ZSDK_ERROR_TYPE_AUTH;
    const struct {
        standin::Fault fault;
        int32_t type;
        int32_t code;
        const char* text;
        bool endsSession = false;
    } cases[] = {
        {{.status = 513, .statusText = "no"}, kAuth, 301, "no"},
        {{.status = 516, .statusText = "no"}, kAuth, 300, "no"},
        {{.status = 77, .statusText = "%s%n"}, kGeneral, 400, "GeneralError: 77 - %s%n"},
        {{.opStatus = 1025, .statusText = "no"}, kGeneral, 400, "GeneralError: 1025 - no"},
        {{.httpStatus = 404}, kComm, 200, "HttpError: 404"},
        {{.wrongMagic = true}, kGeneral, 1, "reqio exception: -1-Invalid Response format"},
        {{.wrongId = true}, kGeneral, 1, "reqio exception: -1-Invalid Response format. bad request id"},
        {{.cutOff = 1}, kGeneral, 1, "reqio exception: 1026-Internal I/O error occured"},
        {{.status = 515, .statusText = "no"}, kAuth, 302, "no", true},
        {{.status = 1025, .statusText = "no"}, kComm, 201, "no", true},
        {{.httpStatus = 503}, kComm, 202, "failed: ", true},
    };
    Engine engine = StartOnTransport();
    for (const auto& c : cases) {
        if (!engine) engine = StartOnTransport();
        ASSERT_EQ(ZSDKMain_Authenticate(engine), 0);
        center.Script(c.fault);

        EXPECT_EQ(ZSDKMain_ClassifyIP(engine, "192.0.2.1"), nullptr) << c.text;
        EXPECT_TRUE(FailedWith(c.type, c.code, testing::HasSubstr(c.text))) << c.text;
        EXPECT_EQ(ZSDKMain_ReportIP(engine, "next"), c.endsSession ? -1 : 0) << c.text;
        if (c.endsSession) engine.Reset();
    }
}

TEST_P(IpReputation, TheCacheDeltaTakesItsOwnOutputBack) {
    auto& corrections = center.Service<standin::CacheSync>();
    const Engine engine = StartOnTransport();
    zsdkstring entries = nullptr;
    zsdkstring syncPoint = nullptr;
    corrections.CorrectIp("a");
    corrections.CorrectIp("b");
    ASSERT_EQ(ZSDKMain_GetIpRepCacheDelta(engine, &entries, &syncPoint), 0);
    const zsdkstring firstEntries = entries;
    const zsdkstring firstSyncPoint = syncPoint;

    center.Script({.replyBody = standin::Writer().Text16("9").U32(0xFFFFFFFF).Bytes()});
    EXPECT_EQ(ZSDKMain_GetIpRepCacheDelta(engine, &entries, &syncPoint), -1);
    EXPECT_TRUE(
        FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, testing::StartsWith("GetIpRepCacheDelta::reqio exception: 1026")));

    corrections.CorrectIp("c");
    ASSERT_EQ(ZSDKMain_GetIpRepCacheDelta(engine, &entries, &syncPoint), 0);
    EXPECT_EQ(Take(firstEntries) + Take(firstSyncPoint), "a,b,2");
    EXPECT_EQ(Take(entries) + Take(syncPoint), "c,3");
}

}  // namespace
}  // namespace test
