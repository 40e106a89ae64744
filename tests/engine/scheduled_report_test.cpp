#include <gmock/gmock.h>

#include "kwb/platform/clock.hpp"
#include "standins/center/center.hpp"
#include "tests/support/temp_folder.hpp"
#include "vornsdk/main.hpp"

namespace VORNSDK {
namespace {

using standin::Op;

TEST(ReportingThread, SendsTheCountersOnceSomethingWasClassified) {
    const test::TempFolder folder;
    standin::Center center;
    CPtr<CMain> engine;
    CreateMain((center.Config() + ";TempDir=" + folder.Path()).c_str(), engine);
    engine->Authenticate();
    engine->ClassifyIP("192.0.2.1");
    kwb::Clock::Advance(std::chrono::minutes(20));

    ASSERT_TRUE(center.WaitFor(Op::Report2Center));
    const auto report = center.Requests(Op::Report2Center).front().fields;
    EXPECT_EQ(report.at("kind") + " " + report.at("secondText"), "200 1.0");
    EXPECT_THAT(report.at("firstText"), testing::ContainsRegex("\n7: 1,1(,0){62}\n$"));
}

}  // namespace
}  // namespace VORNSDK
