#include "center/reply_limits.hpp"
#include "tests/center/fixtures.hpp"
#include "tests/support/reply_footprint.hpp"

namespace VORNSDK {
namespace {

class LargeReplies : public OnBothTransports {};

INSTANTIATE_TEST_SUITE_P(, LargeReplies, LargeReplies::Values(), LargeReplies::Name);

TEST_P(LargeReplies, TheLargestRuleSetIsReadAndALongerAnswerRefused) {
    const std::string tooLong =
        UsesLibcurl() ? "comm 200 error 63" : "comm 200 KWBHttpClient::ReadResponse() - Content length is out of range";
    const struct {
        size_t dataSize;
        std::string outcome;
    } cases[] = {{kMaxRuleDataSize, "ok"}, {kMaxReplySize, tooLong}};
    for (const auto& c : cases) {
        Center center;
        CenterLink link(center, GetParam());
        center.Handle(Op::GetRuleInstance, [&](standin::Call& call) {
            call.out.Text32(call.in.Text16()).Block(std::string(c.dataSize, 'd'));
        });
        size_t received = 0;
        EXPECT_EQ(Outcome([&] { received = link->GetRuleInstance(RuleFamily::Scanner, "k").data.size(); }), c.outcome);
        EXPECT_EQ(received, c.outcome == "ok" ? c.dataSize : 0);
    }
}

TEST_P(LargeReplies, AreHeldOnce) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the shadow memory of ThreadSanitizer grows with every byte written";
#endif
    constexpr size_t kMegabytes = 48;
    const double added = test::ReplyFootprintMegabytes(kMegabytes << 20, GetParam());
    EXPECT_LT(added, 1.5 * kMegabytes);
}

}  // namespace
}  // namespace VORNSDK
