/*
 * Scripts one kind of bad answer after another and checks the error the caller sees, whether the
 * session is then Up, Down or Unknown, and whether the background pass has been woken. Most tests
 * run once per transport, as the two differ in some texts and in how many timeouts they tolerate.
 * A session that is Down fails later calls until a new one is made, so the cases build a fresh
 * CenterLink each, on a centre shared within the test.
 */
#include <filesystem>
#include <fstream>

#include "tests/center/fixtures.hpp"

namespace VORNSDK {
namespace {

using testing::StartsWith;

constexpr char kTruncated[] = "general 1 reqio exception: 1026-Internal I/O error occured";

// Without a working session, the measuring pass gives way to a pending wake-up.
bool WasWoken(CenterLink& link) { return !FindBestCenter(link); }

class Failures : public OnBothTransports {
protected:
    Center center;
};

INSTANTIATE_TEST_SUITE_P(, Failures, Failures::Values(), Failures::Name);

TEST_P(Failures, EachBadAnswerHasItsErrorAndItsEffectOnTheSession) {
    const std::string unavailable = UsesLibcurl() ? "comm 202 CSession::SendCurlRequest() Connect failed: "
                                                  : "comm 202 Connection to center failed: ";
    constexpr CommStatus kUp = CommStatus::Up;
    constexpr CommStatus kDown = CommStatus::Down;
    // A status of the whole response and a status of the operation are treated differently: 515
    // gives "auth 302" both ways, but only the former takes the session down, and 1025 changes
    // from a comm error to a general one. The "%s%n" row makes sure that text from the centre is
    // passed on literally and not used as a format.
    struct {
        Fault fault;
        std::string outcome;
        CommStatus status;
        bool wakes = false;
    } cases[] = {
        {{.status = 513, .statusText = "%s%n"}, "auth 301 %s%n", kUp},
        {{.status = 515, .statusText = "why"}, "auth 302 why", kDown},
        {{.status = 516, .statusText = "why"}, "auth 300 why", kUp},
        {{.status = 1025, .statusText = "why"}, "comm 201 why", kDown},
        {{.status = 514, .statusText = "why"}, "general 400 GeneralError: 514 - why", kUp},
        {{.opStatus = 515, .statusText = "why"}, "auth 302 why", kUp},
        {{.opStatus = 1025, .statusText = "why"}, "general 400 GeneralError: 1025 - why", kUp},
        {{.httpStatus = 404}, "comm 200 HttpError: 404", kUp},
        {{.httpStatus = 308}, "comm 200 HttpError: 308", kUp},
        {{.httpStatus = 302}, unavailable, kDown, true},
        {{.httpStatus = 503}, unavailable, kDown, true},
        {{.wrongMagic = true}, "general 1 reqio exception: -1-Invalid Response format", kUp},
        {{.wrongId = true}, "general 1 reqio exception: -1-Invalid Response format. bad request id", kUp},
        {{.cutOff = 1}, kTruncated, kUp},
        {{.cutOff = 1000}, kTruncated, kUp},
    };
    // Each fault applies to one request, so the second question of a round gets a normal answer,
    // provided the session still sends it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        CenterLink link(center, GetParam());
        c.fault.op = Op::ClassifyIP;
        center.Script(c.fault);

        // Only the start is compared, since the connect errors go on with further detail.
        EXPECT_THAT(AskAboutAnAddress(link), StartsWith(c.outcome));
        EXPECT_EQ(link->GetLastCommStatus(), c.status);
        EXPECT_EQ(WasWoken(link), c.wakes);
        const bool isCommError = c.outcome.starts_with("comm");
        // Read before the second question, which could add to the counters. A failure counts in
        // exactly one of the two: comm errors in the first, all others in the second.
        EXPECT_EQ(link.stats.ipRepCenterCommErrors.Value(), isCommError ? 1U : 0U);
        EXPECT_EQ(link.stats.ipRepTotalClassifyIpErrors.Value(), isCommError ? 0U : 1U);
        EXPECT_EQ(AskAboutAnAddress(link), c.status == kUp ? "ok" : "comm 202 still unable to connect: 2");
    }
}

TEST_P(Failures, AFourGigabyteLengthIsJustATruncatedReply) {
    CenterLink link(center, GetParam());
    // Announces a block of 4,294,967,295 bytes and sends none of it. The reader has to find the
    // data missing and report that, not try to provide room for the announced length.
    center.Handle(Op::GetRuleInstance, [](standin::Call& call) { call.out.Text32(call.in.Text16()).U32(0xFFFFFFFF); });
    EXPECT_EQ(Outcome([&] { link->GetRuleInstance(RuleFamily::Scanner, "k"); }), kTruncated);
}

TEST_P(Failures, TheFifthUnreadableReplyGivesTheCentreUp) {
    CenterLink link(center, GetParam());
    for (int failures = 1; failures <= 5; ++failures) {
        // A good answer before each bad one shows that successes do not reset the count: the fifth
        // unreadable reply takes the session down although no two came in a row.
        EXPECT_EQ(AskAboutAnAddress(link), "ok");
        center.Script({.op = Op::ClassifyIP, .cutOff = 1});
        EXPECT_EQ(AskAboutAnAddress(link), kTruncated);
    }
    EXPECT_EQ(link->GetLastCommStatus(), CommStatus::Down);
    EXPECT_EQ(link->GetLastCommStatusText().text, "Request parsing error");
    EXPECT_TRUE(WasWoken(link));

    const size_t sent = center.Requests().size();
    // A session that is Down answers a ping from its own state; the unchanged request count proves
    // that nothing was sent.
    EXPECT_EQ(link->Ping(), CommStatus::Down);
    EXPECT_EQ(center.Requests().size(), sent);
}

TEST_P(Failures, ASilentCentreIsGivenUp) {
    CenterLink link(center, With("RequestTimeout=100"));
    center.Script({.times = Fault::kAlways, .delay = Fault::kNever});
    // Built directly, without the broker's login, which the silent centre would not answer either.
    CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);

    // Through libcurl the third timeout gives the centre up, through our own client the first.
    // Until then the status stays Unknown, as no answer has ever come.
    for (int left = UsesLibcurl() ? 3 : 1; left > 0; --left) {
        EXPECT_EQ(session.GetLastCommStatus(), CommStatus::Unknown);
        EXPECT_THAT(Outcome([&] { session.ReportIP("x"); }),
                    StartsWith(UsesLibcurl() ? "comm 203 Request timeout" : "comm 204 "));
    }
    EXPECT_EQ(session.GetLastCommStatus(), CommStatus::Down);
    EXPECT_TRUE(WasWoken(link));
}

TEST_P(Failures, AFailedLoginInstallsNothingAndOnlyTheFirstHostCallTries) {
    // A login can fail in either of its two operations, by refusal or by a truncated reply. The
    // last row can be read in full, but its ticket is not accepted, and that fails the login too.
    const struct {
        Fault fault;
        const char* outcome;
    } cases[] = {
        {{.op = Op::Auth, .opStatus = 516, .statusText = "who?"}, "auth 300 who?"},
        {{.op = Op::GetSettingsEx, .opStatus = 9, .statusText = "none"}, "general 400 GeneralError: 9 - none"},
        {{.op = Op::GetSettingsEx, .cutOff = 3}, kTruncated},
        {{.op = Op::Auth, .replyBody = standin::Writer().Text16("bm8=").U32(9999).Text16("").Bytes()},
         "general 1 reqio exception: 517-Invalid ticket"},
    };
    for (const auto& c : cases) {
        CenterLink link(center, GetParam());
        center.Script(c.fault);
        EXPECT_EQ(AskAboutAnAddress(link), c.outcome);
        // The fault is used up and a new login would succeed, so this error shows that the host's
        // call did not attempt one.
        EXPECT_EQ(AskAboutAnAddress(link), "comm 201 Still unable to connect to Datacenter");

        const SafeSession standBy = link.broker.GetSafeSession();
        EXPECT_FALSE(standBy.hasTicket);
        EXPECT_EQ(standBy.session->GetLastCommStatus(), CommStatus::Unknown);

        // From here to the end of the round this thread counts as the background thread, which may
        // log in again; the same question now succeeds.
        const BackgroundThreadFlag background;
        EXPECT_EQ(AskAboutAnAddress(link), "ok");
    }
}

TEST(SpillFailure, FailsThatRequestAlone) {
    Center center;
    CenterLink link(center);
    // Logs in first, so that the broken folder meets the report and not the login.
    link.broker.GetSession();
    // A plain file in the folder's place keeps it from being made again.
    const std::filesystem::path folder = std::filesystem::path(link.folder.Path()).parent_path();
    // The directory has to go first, since a file cannot be created under its name while it
    // exists.
    std::filesystem::remove_all(folder);
    std::ofstream(folder).close();
    EXPECT_THAT(Outcome([&] { link->ReportIP(std::string(3000, 'x')); }), StartsWith("general 1 "));
    EXPECT_EQ(AskAboutAnAddress(link), "ok");
}

}  // namespace
}  // namespace VORNSDK
