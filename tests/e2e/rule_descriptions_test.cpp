#include "standins/common/gzip.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/e2e/support/engine_fixture.hpp"

namespace test {
namespace {

class RuleDescriptions : public EngineFixture {
protected:
    RuleDescriptions() {
        server.Publish("/rules",
                       standin::Gzip("[10]\nTag=PILLS\nType=body\nExpression=/a=b/\nScore=2.5\nDescription=Drugs\n"
                                     "[2]\nTag=LOTTERY\nDescription=You won\n"
                                     "[3]\nTag=PILLS\nDescription=Again\n"));
    }

    standin::DownloadServer server;
};

TEST_F(RuleDescriptions, ReflectTheServedTextAndThenItsStoredCopy) {
    CenterSends("X-QVRulesDescriptionURL", server.Url("/rules"));
    for (const char* source : {"server", "stored copy"}) {
        SCOPED_TRACE(source);
        const Engine engine = Start("LocalViewEnabled=1");
        EXPECT_EQ(Take(ZSDKMain_GetQVRuleDefinition(engine, "PILLS")), "PILLS body /a=b/ 2.5 Drugs");
        EXPECT_EQ(Take(ZSDKMain_GetQVRuleDefinition(engine, "pills")), "");
        EXPECT_EQ(Take(ZSDKMain_GetQVRulesDefinitionList(engine)),
                  "LOTTERY body /a=b/ 2.5 You won\nPILLS body /a=b/ 2.5 Drugs\n");
        server.Withdraw("/rules");
    }
}

TEST_F(RuleDescriptions, AreOneBlankWithoutLocalViewOrASource) {
    for (const std::string& keys :
         {"LocalViewEnabled=0;QVRulesDescriptionURL=" + server.Url("/rules"), std::string("LocalViewEnabled=1")}) {
        const Engine engine = Start(keys);
        EXPECT_EQ(Take(ZSDKMain_GetQVRuleDefinition(engine, "PILLS")), " ") << keys;
        EXPECT_EQ(Take(ZSDKMain_GetQVRulesDefinitionList(engine)), " ") << keys;
    }
}

}  // namespace
}  // namespace test
