/*
 * Sends answers of tens of megabytes over both transports. One test checks where the limit on an
 * answer's length lies and what going over it does to the session; the other two measure memory,
 * to show that a reply is not copied on its way to the caller.
 */
#include "standins/center/codec.hpp"
#include "tests/center/fixtures.hpp"
#include "tests/support/reply_footprint.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMegabytes = 48;

// The body of a successful answer to one request for a rule-set instance whose data has `size` bytes.
std::string RuleInstanceAnswer(size_t size) {
    return test::OperationAnswer(
        [&](standin::Writer& out) { out.Text32("RuleDataID: 1\r\n").Block(std::string(size, 'd')); });
}

class LargeReplies : public OnBothTransports {};

INSTANTIATE_TEST_SUITE_P(, LargeReplies, LargeReplies::Values(), LargeReplies::Name);

TEST_P(LargeReplies, TheLargestRuleSetIsReadAndALongerAnswerRefused) {
    // The transports refuse in different words but with the same kind and code, comm 200.
    const std::string tooLong = UsesLibcurl()
                                    ? "comm 200 error 63 (Maximum file size exceeded)"
                                    : "comm 200 KWBHttpClient::ReadResponse() - Content length is out of range";
    const struct {
        size_t dataSize;
        std::string outcome;
    } cases[] = {{size_t{64} << 20, "ok"}, {size_t{65} << 20, tooLong}};  // the largest rule set, and the ceiling
    for (const auto& c : cases) {
        // A new centre and link per case, as the refused answer leaves its session Down.
        Center center;
        CenterLink link(center, GetParam());
        center.Handle(Op::GetRuleInstance, [&](standin::Call& call) {
            call.out.Text32(call.in.Text16()).Block(std::string(c.dataSize, 'd'));
        });
        // Stays 0 when the call throws, because the assignment is then not reached.
        size_t received = 0;
        EXPECT_EQ(Outcome([&] { received = link->GetRuleInstance(RuleFamily::Scanner, "k").data.size(); }), c.outcome);
        EXPECT_EQ(received, c.outcome == "ok" ? c.dataSize : 0);
        // A refused answer gives the centre up, whichever transport refused it.
        EXPECT_EQ(link->GetLastCommStatus(), c.outcome == "ok" ? CommStatus::Up : CommStatus::Down);
    }
}

TEST_P(LargeReplies, AreHeldOnce) {
    SKIP_WHERE_MEMORY_IS_SHADOWED();
    const double added =
        test::ReplyFootprintMegabytes(std::string(kMegabytes << 20, 'r'), GetParam(), [](CSession& session) {
            // Its answer is not read, only received.
            session.ReportFalseMessage("x", FalseMessageKind::FalseNegative, 0);
        });
    // One copy of the reply takes 48 MB and fits below the limit of 72 MB; a second copy would
    // bring it to 96 MB.
    EXPECT_LT(added, 1.5 * kMegabytes);
}

TEST_P(LargeReplies, KeepTheDataOfARuleSetWhereItWasReceived) {
    SKIP_WHERE_MEMORY_IS_SHADOWED();
    size_t received = 0;
    const double added = test::ReplyFootprintMegabytes(
        RuleInstanceAnswer(kMegabytes << 20), GetParam(),
        [&](CSession& session) { received = session.GetRuleInstance(RuleFamily::Scanner, "k").data.size(); });
    // Without this check a failed read, which holds little memory, would pass the limit below.
    EXPECT_EQ(received, kMegabytes << 20);
    EXPECT_LT(added, 1.5 * kMegabytes);
}

}  // namespace
}  // namespace VORNSDK
