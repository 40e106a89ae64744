/*
 * Drives the broker through logins, failover, the measuring pass and ticket renewal against five
 * local centres, and reads its choices from the requests they received. Many tests call
 * DoBackgroundActivity or FindBestCenter themselves, which makes the order of requests exact;
 * those that start the worker thread have to wait for an effect instead. Faults are scripted
 * before the call that should meet them. Failover keeps the session's ticket, whereas a move to a
 * faster centre and a renewal log in again.
 */
#include <latch>
#include <thread>

#include "tests/center/fixtures.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::StartsWith;

// Only a centre that fails its pings is slow enough to be left.
constexpr char kSteady[] = "BestCenterPing=1;PingSwapThreshold=1900;ValidateConnectionInterval=3600";

// Gives each test fresh centres, numbered from 1 in the order of the broker's list.
class Broker : public OnBothTransports {
protected:
    // The numbers of the centres in the order in which the requests arrived. A stopped centre
    // receives nothing and so never shows up here.
    std::vector<int> CentresAsked(Op op) const {
        std::vector<int> centres;
        for (const standin::Request& request : center.Requests(op)) centres.push_back(request.centre);
        return centres;
    }

    // One answer with HTTP status 503 fails the call with comm 202 and marks the session as down,
    // which the next background activity takes as its reason to fail over.
    void TakeDown(CenterLink& link) {
        center.Script({.op = Op::ClassifyIP, .httpStatus = 503});
        EXPECT_THAT(AskAboutAnAddress(link), StartsWith("comm 202 "));
    }

    Center center{{.centres = 5}};
};

INSTANTIATE_TEST_SUITE_P(, Broker, Broker::Values(), Broker::Name);

TEST_P(Broker, CallersThatArriveTogetherShareOneLogin) {
    CenterLink link(center, GetParam());
    // The delay keeps the first login open while the other callers arrive; an instant answer could
    // let them find a finished session and prove nothing.
    center.Script({.op = Op::Auth, .delay = 50ms});
    std::latch start(8);
    std::vector<std::jthread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] {
            start.arrive_and_wait();
            EXPECT_EQ(AskAboutAnAddress(link), "ok");
        });
    }
    // Destroying the threads joins them, so all eight calls are over before the logins are
    // counted.
    callers.clear();
    EXPECT_THAT(CentresAsked(Op::Auth), ElementsAre(1));
}

// From centre 1 the walk tries 2, which answers 500, then 3, whose answer is garbled, and stays at
// 4. The next call there carries the ticket of the first login.
TEST_P(Broker, FailoverWalksOnFromTheCurrentCentreAndKeepsTheTicket) {
    CenterLink link(center, GetParam());
    const CPtr<CSession> first = link.broker.GetSession();
    center.Script({.op = Op::Ping, .centre = 2, .httpStatus = 500});
    center.Script({.op = Op::Ping, .centre = 3, .wrongMagic = true});
    TakeDown(link);
    DoBackgroundActivity(link);
    EXPECT_THAT(CentresAsked(Op::Ping), ElementsAre(2, 3, 4));
    EXPECT_EQ(AskAboutAnAddress(link), "ok");
    EXPECT_EQ(center.Requests().back().centre, 4);
    EXPECT_EQ(center.Requests().back().ticket, first->GetTicket());
    EXPECT_EQ(link->GetSettings(), first->GetSettings());

    // While no centre answers, each is tried once and the session that is down stays.
    center.Script({.op = Op::Ping, .times = 5, .httpStatus = 500});
    // The walk now starts after centre 4 and wraps round: 5, 1, 2, 3, 4. The five scripted
    // failures are just enough for one round.
    TakeDown(link);
    DoBackgroundActivity(link);
    EXPECT_THAT(CentresAsked(Op::Ping), ElementsAre(2, 3, 4, 5, 1, 2, 3, 4));
    EXPECT_EQ(AskAboutAnAddress(link), "comm 202 still unable to connect: 2");
    EXPECT_EQ(center.Count(Op::Auth), 1U);
}

TEST_P(Broker, AStoppedCentreIsLeftWithoutWaitingForTheInterval) {
    // The validation interval of an hour rules out a routine check as the cause of the move.
    CenterLink link(center, With(kSteady));
    const std::string ticket = link->GetTicket();
    center.Stop(1);
    // Our own client cannot tell a refused connection from a slow one, so it takes the measuring pass to move on.
    EXPECT_THAT(AskAboutAnAddress(link),
                StartsWith(UsesLibcurl() ? "comm 202 Connection to center failed: error 7" : "comm 203 "));
    link.broker.StartWorkerThread();
    ASSERT_TRUE(test::Eventually([&] { return link->GetCenter().address != "127.0.0.1"; }));
    EXPECT_EQ(AskAboutAnAddress(link), "ok");
    // The rest holds only for failover. With our own client the move comes from the measuring
    // pass, which logs in anew and so changes the ticket.
    if (!UsesLibcurl()) return;
    EXPECT_THAT(CentresAsked(Op::ClassifyIP), ElementsAre(2));
    EXPECT_EQ(link->GetTicket(), ticket);
}

TEST_P(Broker, AWakeUpDuringTheMeasuringPassStillFailsOver) {
    // So many retries keep the measuring pass running far longer than the test waits, so the move
    // to centre 2 can only happen if the pass is interrupted.
    CenterLink link(center, With(std::string(kSteady) + ";BestCenterTestRetries=1000000"));
    link.broker.GetSession();
    link.broker.StartWorkerThread();
    // The first ping shows that the pass is under way; taking the session down earlier would test
    // an ordinary failover.
    ASSERT_TRUE(center.WaitFor(Op::Ping));
    TakeDown(link);
    EXPECT_TRUE(test::Eventually([&] { return link->GetCenter().address == "127.0.0.2"; }));
}

TEST_P(Broker, MovesToTheFastestCentreWithAFreshLogin) {
    CenterLink link(center, With("BestCenterTestRetries=0"));
    const std::string ticket = link->GetTicket();
    for (const int centre : {2, 3, 5}) center.Stop(centre);
    // Centre 1 answers 400 ms late and centre 4 is the only other one running, so the winner does
    // not depend on the speed of the machine.
    center.Script({.op = Op::Ping, .centre = 1, .times = Fault::kAlways, .delay = 400ms});
    DoBackgroundActivity(link);
    ASSERT_TRUE(FindBestCenter(link));

    EXPECT_THAT(CentresAsked(Op::Ping), ElementsAre(1, 1, 4, 4));
    EXPECT_THAT(CentresAsked(Op::Auth), ElementsAre(1, 4));
    EXPECT_EQ(link->GetCenter().address, "127.0.0.4");
    EXPECT_NE(link->GetTicket(), ticket);
}

// A ticket of 3600 seconds is due for renewal at 2700. At 2600 nothing happens; 100 seconds later
// the first attempt is refused and the next background activity repeats it, both at centre 1.
TEST_P(Broker, RenewsTheTicketAtItsOwnCentreAQuarterHourBeforeItEnds) {
    auto& login = center.Service<standin::Login>();
    login.SetTicketLifetime(3600);
    CenterLink link(center, With("BestCenterPing=1;PingSwapThreshold=1000000"));
    int changes = 0;
    link.onCenterSettingsChanged = [&](const CSettings&) { ++changes; };
    link.broker.GetSession();

    // The centre in use drops to the end of the list, but is not left.
    DoBackgroundActivity(link);
    center.Script({.op = Op::Ping, .centre = 1, .httpStatus = 500});
    ASSERT_TRUE(FindBestCenter(link));

    kwb::Clock::Advance(2600s);
    DoBackgroundActivity(link);
    EXPECT_THAT(CentresAsked(Op::Auth), ElementsAre(1));

    kwb::Clock::Advance(100s);
    center.Script({.op = Op::Auth, .status = 513});
    DoBackgroundActivity(link);
    EXPECT_EQ(AskAboutAnAddress(link), "ok") << "a failed renewal leaves the old session in use";
    DoBackgroundActivity(link);
    EXPECT_THAT(CentresAsked(Op::Auth), ElementsAre(1, 1, 1));
    EXPECT_EQ(link->GetTicket(), center.Requests(Op::Auth).back().fields.at("issuedTicket"));
    // Three logins have led to a single notice, since the renewal brought the same settings. The
    // changed header below brings the second.
    EXPECT_EQ(changes, 1);

    login.Set("X-ShortSyncInterval", "7");
    kwb::Clock::Advance(2700s);
    DoBackgroundActivity(link);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(link->GetSettings()->Ext().service.shortSyncInterval, 7min);
}

TEST_P(Broker, CallsSucceedWhileSessionsAreReplacedUnderThem) {
    // A lifetime of one second is always inside the last quarter hour, so each background activity
    // renews: one login and 30 renewals make 31.
    center.Service<standin::Login>().SetTicketLifetime(1);
    CenterLink link(center, GetParam());
    link.broker.GetSession();
    // Declared after the link, so the threads are stopped and joined before the link they use is
    // destroyed.
    std::vector<std::jthread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) ASSERT_EQ(AskAboutAnAddress(link), "ok");
        });
    }
    for (int renewal = 0; renewal < 30; ++renewal) DoBackgroundActivity(link);
    EXPECT_EQ(center.Count(Op::Auth), 31U);
}

TEST_P(Broker, StopsPromptlyWhileTheCenterNeverAnswers) {
    center.Script({.times = Fault::kAlways, .delay = Fault::kNever});
    // The request may last two minutes, so stopping within five seconds means that it was broken
    // off and not waited for.
    CenterLink link(center, With("RequestTimeout=120000"));
    link.broker.StartWorkerThread();
    ASSERT_TRUE(center.WaitFor(Op::Auth));

    // Real time is measured here, not kwb::Clock, which the tests move by hand.
    const auto start = std::chrono::steady_clock::now();
    link.broker.StopWorkerThread();
    link.broker.StopCurlWrapperContainer();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(center.Requests().size(), 1U);
}

// Error 203 leaves the session up, unlike the 202 of TakeDown, so the pass runs to its end and
// finds a centre that works.
TEST(MeasuringPass, IsNotCutShortByFailuresThatLeaveTheSessionUp) {
    Center center({.centres = 5});
    CenterLink link(center, kOwnClient);
    link.broker.GetSession();
    DoBackgroundActivity(link);
    center.Stop(1);
    EXPECT_THAT(AskAboutAnAddress(link), StartsWith("comm 203 "));
    EXPECT_TRUE(FindBestCenter(link));
    EXPECT_EQ(AskAboutAnAddress(link), "ok");
}

TEST(NetworkThread, OnlyWaitsWhileBackgroundConnectionIsOff) {
    test::TraceReader trace;
    Center center;
    CenterLink link(center);
    link.broker.SetBackgroundConnectionStatus(false);
    // The signal is given before the thread exists and must still be found when it starts.
    link.broker.WakeThread();
    link.broker.StartWorkerThread();
    // Until the thread has handled the signal, an empty request list would say nothing.
    ASSERT_TRUE(trace.WaitFor("Got wake up signal"));
    EXPECT_EQ(center.Requests().size(), 0U);

    link.broker.SetBackgroundConnectionStatus(true);
    link.broker.WakeThread();
    EXPECT_TRUE(center.WaitFor(Op::Auth));
}

}  // namespace
}  // namespace VORNSDK
