#include "tests/e2e/support/av_fixture.hpp"
#include "vornsdk/main.hpp"

namespace test {
namespace {

using namespace VORNSDK;
using standin::Op;

class CppHost : public AVFixture {
protected:
    CppHost() { CreateMain(Config(AVKeys("BackgroundConnection=0;WebSecZeroLatencyMode=0")).c_str(), engine); }

    CPtr<ZSDKMessage> NewMessage() const {
        CPtr<ZSDKMessage> message = engine->CreateMessage();
        ZSDKMessage_SetStream(message.Get(), mail);
        ZSDKEnvelope_SetSenderIP(Adopt(ZSDKMessage_GetEnvelope(message.Get())).Get(), "198.51.100.7");
        return message;
    }

    const MemoryStream mail{
        "From: a@example.org\r\nSubject: An offer\r\n\r\nSee http://offers.example.org/ today.\r\n"};
    CPtr<CMain> engine;
};

TEST_F(CppHost, HoldsResultsThatTheCFunctionsReadAndThatOutliveTheEngine) {
    CPtr<ZSDKClass> verdict =
        engine->ClassifyMessage(NewMessage().Get(), false, {.ticket = "tenant", .extraText = "x"});
    const standin::Request query = center.Requests(Op::ClassifyMessage).at(0);
    EXPECT_EQ(query.ticket + ',' + query.extraText, "tenant,x");
    CPtr<ZSDKUrlCat> categories = engine->ClassifyUrl("http://www.example.org:81/a");
    CPtr<ZSDKAVScanResultList> threats = engine->ClassifyObject(MemoryStream("<alpha>"), "upload.bin");
    EXPECT_EQ(engine.Detach()->Release(), 0);

    EXPECT_EQ(ZSDKClass_GetClass(verdict.Get()), ZSDK_CLASS_UNKNOWN);
    EXPECT_EQ(ZSDKUrlCat_GetPort(categories.Get()), 81);
    EXPECT_EQ(Describe(threats.Get()), kAlpha);
    EXPECT_EQ(verdict.Detach()->Release(), 0);
    EXPECT_EQ(categories.Detach()->Release(), 0);
    EXPECT_EQ(threats.Detach()->Release(), 0);
}

TEST_F(CppHost, CatchesFailuresByTheirClass) {
    EXPECT_THROW(CreateMain("Port=80", engine), CGeneralError);
    ASSERT_EQ(ZSDKMain_Authenticate(engine.Get()), 0);

    EXPECT_THROW(engine->ClassifyMessage(nullptr), CLogicError);
    center.Script({.status = 513});
    EXPECT_THROW(engine->ClassifyIP("192.0.2.1"), CAuthError);
    center.Script({.httpStatus = 404});
    EXPECT_THROW(engine->ClassifyUrlCore("http://example.org/", {}), CCommError);
}

TEST_F(CppHost, KeepsATextBeyondItsHolderInTheLibrarysHeap) {
    vornstring version = engine->GetVersion();
    char* const kept = version.Detach();
    EXPECT_EQ(static_cast<const char*>(version), nullptr);
    EXPECT_EQ(kept, Take(ZSDKMain_GetVersion(engine.Get())));

    vornstring adopted;
    adopted.Attach(DuplicateString(kept));
    DeallocString(kept);
    const vornstring copy = adopted;
    adopted = "replaced";
    EXPECT_EQ(std::string(copy), Take(ZSDKMain_GetVersion(engine.Get())));
    EXPECT_STREQ(adopted, "replaced");
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
}

TEST_F(CppHost, HasOperationsThatCLacks) {
    EXPECT_FALSE(engine->ClassifyMessageCore(NewMessage().Get(), false, {}, {}));
    EXPECT_EQ(center.Count(Op::ClassifyMessage), 0u);
    EXPECT_TRUE(engine->ClassifyMessageCore(NewMessage().Get(), false, {}, {.proactive = true}));
    EXPECT_EQ(center.Count(Op::ClassifyMessage), 1u);

    engine->RequestIPReputation(300, "first", "second");
    EXPECT_THAT(center.Requests(Op::Report2Center).at(0).fields,
                testing::IsSupersetOf({std::pair<const std::string, std::string>("kind", "300"),
                                       {"firstText", "first"},
                                       {"secondText", "second"}}));
}

}  // namespace
}  // namespace test
