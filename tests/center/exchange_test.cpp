#include <future>
#include <thread>

#include "center/back_off.hpp"
#include "standins/center/ip_reputation.hpp"
#include "tests/center/fixtures.hpp"
#include "tests/support/waiting.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using standin::IpReputation;

// Stands for the operation of some other module.
const InlineRequestOP kQuestion(OpCode::ClassifyIP, [](QVStream& stream) { WriteString16(stream, "X-ZYLO-IP:q"); });

class Completion : public IExchangeCompletion {
public:
    enum class Role { Question, Report, Throwing };

    explicit Completion(Role role = Role::Question) : role_(role) {}

    // With no reply object the response's status is not looked at either: the Report case below
    // gets status 515 and still ends in OnReply, with `reply` left empty.
    CProtocolResponseOP* Reply() override { return role_ == Role::Report ? nullptr : &reply; }

    void OnReply(CSession&) override {
        // Throws before the promise is set, so that the OnFailure that follows can still set it;
        // this gives the "unknown 0 " case.
        if (role_ == Role::Throwing) throw std::bad_alloc();
        heard_.set_value("answer " + reply.Take());
    }

    void OnFailure(const ExchangeFailure& failure) override {
        // Indexed by the failure's kind, so the order here has to match that enumeration.
        constexpr const char* kKinds[] = {"transport ", "unreadable ", "refused ", "unknown "};
        heard_.set_value(kKinds[static_cast<size_t>(failure.kind)] + std::to_string(failure.code) + " " + failure.text);
    }

    std::string Heard(std::chrono::milliseconds patience = test::kPatience) {
        // A timeout gives "nothing" instead of blocking, which lets a test assert that no callback
        // has come.
        return outcome_.wait_for(patience) == std::future_status::ready ? outcome_.get() : "nothing";
    }

    ValueResponseOP<std::string> reply{ReadString16};

private:
    const Role role_;
    std::promise<std::string> heard_;
    // Built from heard_, which therefore has to be declared first. Being shared, it can be read
    // repeatedly, whereas a second set_value on the promise would throw.
    std::shared_future<std::string> outcome_ = heard_.get_future();
};

kwb::CRefCount<Completion> Queue(CenterLink& link, Completion::Role role = Completion::Role::Question) {
    const auto completion = kwb::MakeRef<Completion>(role);
    EXPECT_EQ(link->Submit(kQuestion, completion), Delivery::Queued);
    return completion;
}

TEST(QueuedExchange, EndsInExactlyOneCallback) {
    using enum Completion::Role;
    struct {
        Completion::Role role;
        Fault fault;
        std::string heard;
        CommStatus status = CommStatus::Up;
    } cases[] = {
        {Question, {}, std::string("answer ") + IpReputation::kUnknown},
        {Question, {.wrongMagic = true}, "unreadable -1 Invalid Response format", CommStatus::Down},
        {Question, {.status = 515, .statusText = "why"}, "refused 302 why", CommStatus::Down},
        {Question, {.opStatus = 5, .statusText = "why"}, "refused 400 GeneralError: 5 - why"},
        {Question, {.times = Fault::kAlways, .drop = true}, "transport 52 network"},
        {Report, {.status = 515}, "answer "},
        {Throwing, {}, "unknown 0 "},
    };
    for (auto& c : cases) {
        Center center;
        CenterLink link(center, "ProtocolRetries=1");
        // Confines the fault to the question, so that the login before it succeeds.
        c.fault.op = Op::ClassifyIP;
        center.Script(c.fault);
        EXPECT_EQ(Queue(link, c.role)->Heard(), c.heard);
        EXPECT_EQ(link->GetLastCommStatus(), c.status) << c.heard;
    }
}

TEST(QueuedExchange, IsAnsweredAtOnceWhereNothingCanQueueIt) {
    Center center;
    for (const char* config : {kOwnClient, "WebSecZeroLatencyMode=0;AsyncThreads=0"}) {
        CenterLink link(center, config);
        const auto completion = kwb::MakeRef<Completion>();
        EXPECT_EQ(link->Submit(kQuestion, completion, {.ticket = "guest", .extraText = "x"}), Delivery::Answered);
        EXPECT_EQ(completion->reply.Take(), IpReputation::kUnknown);
        // Submit has filled the reply itself, so neither callback is called.
        EXPECT_EQ(completion->Heard(0ms), "nothing");
        EXPECT_EQ(center.Requests().back().ticket + center.Requests().back().extraText, "guestx");
    }
}

TEST(QueuedExchange, GoesToItsSessionsCentreAfterOthersWerePinged) {
    Center center({.centres = 5});
    CenterLink link(center, "BestCenterPing=1;PingSwapThreshold=1000000");
    link.broker.GetSession();
    ASSERT_TRUE(FindBestCenter(link));
    EXPECT_THAT(Queue(link)->Heard(), testing::StartsWith("answer"));
    // The ping pass in between must not redirect the question: it still arrives at centre 1, the
    // one the session was opened with.
    EXPECT_EQ(center.Requests(Op::ClassifyIP).at(0).centre, 1);
}

TEST(QueuedExchange, AFullQueueRefusesAndShutDownFailsTheRest) {
    for (const bool webSecurity : {false, true}) {
        Center center;
        center.Service<standin::Login>().Set("X-WebSec-Enabled", webSecurity ? "1" : "0");
        center.Script({.op = Op::ClassifyIP, .times = Fault::kAlways, .delay = Fault::kNever});
        CenterLink link(center, "AsyncConcurrentConnections=1;AsyncQueueSizeLimit=1;RequestTimeout=600000");
        const auto inFlight = Queue(link);
        // The first request must have reached the centre before the second is submitted. Otherwise
        // it could still hold the single place in the queue, and the second would be the one
        // refused.
        ASSERT_TRUE(center.WaitFor(Op::ClassifyIP));
        const auto waiting = Queue(link);

        const auto third = kwb::MakeRef<Completion>();
        // With web security on, the third request is accepted in spite of the limit of 1 and later
        // fails along with the others. With it off, Submit throws and the completion hears
        // nothing.
        EXPECT_EQ(Outcome([&] { (void)link->Submit(kQuestion, third); }),
                  webSecurity ? "ok" : "general 1 Handler queue is full.");
        link.broker.StopCurlWrapperContainer();
        // Zero patience: the callbacks must have run by the time the shutdown call returns.
        EXPECT_EQ(inFlight->Heard(0ms), "transport -3 network");
        EXPECT_EQ(waiting->Heard(0ms), "transport -3 network");
        EXPECT_EQ(third->Heard(0ms), webSecurity ? "transport -3 network" : "nothing");
        EXPECT_THAT(AskAboutAnAddress(link), testing::StartsWith("comm 200 "));
    }
}

TEST(NetworkConcurrency, KeepsARequestBackUntilAUnitIsFree) {
    Center center;
    CenterLink link(center, "NetworkConcurrency=1");
    center.Script({.op = Op::ReportIP, .delay = 200ms});
    link.broker.GetSession();
    // Taken before the slow request starts, so that the 200 ms for which it holds the single unit
    // lie wholly inside the measured span.
    const auto start = std::chrono::steady_clock::now();
    const std::jthread slow([&] { link->ReportIP("slow"); });
    ASSERT_TRUE(center.WaitFor(Op::ReportIP));
    EXPECT_EQ(AskAboutAnAddress(link), "ok");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(BackOff, TheFifthRequestForAPauseStopsOnlyTheExchangesThatHonourIt) {
    Center center;
    CenterLink link(center);
    center.Service<standin::Login>().Set("X-Backoff-Enabled", "0");
    CenterLink exempt(center);
    // This link logs in while the header is still "0"; `link` logs in with its first call, after
    // the switch to "1".
    exempt.broker.GetSession();
    center.Service<standin::Login>().Set("X-Backoff-Enabled", "1");
    const auto exchange = [](CenterLink& with) { return Outcome([&] { with->Exchange(kQuestion, nullptr); }); };

    // A reply that cannot be read does not count.
    center.Script({.op = Op::GetIpRepCacheDelta, .backOffSeconds = 200, .cutOff = 1});
    EXPECT_NE(Outcome([&] { link->GetIpRepCacheDelta(""); }), "ok");
    center.Script({.op = Op::GetIpRepCacheDelta, .times = 5, .backOffSeconds = 200});
    // The exchange comes before the report in each round, so the fifth exchange passes with four
    // requests counted, and the fifth report then starts the pause.
    for (int requests = 0; requests < 5; ++requests) {
        EXPECT_EQ(exchange(link), "ok");
        link->GetIpRepCacheDelta("");
    }
    EXPECT_EQ(exchange(link), "comm 202 Back Off Enabled");
    EXPECT_EQ(Outcome([&] { Queue(link); }), "comm 202 Back Off Enabled");
    EXPECT_EQ(exchange(exempt), "ok");
    EXPECT_EQ(AskAboutAnAddress(link), "ok");

    kwb::Clock::Advance(200s);
    EXPECT_EQ(exchange(link), "ok");
}

TEST(BackOff, RestartsOnEachRequestLastsFiveMinutesAtMostAndThenCountsAnew) {
    CBackOff window;
    // The fifth report opens a window from 0 s to 100 s. The huge request at 90 s restarts it, cut
    // to 300 s, so it now ends at 390 s: active at 330 s, over at 390 s. The single report after
    // that does not open it again, because the count has started from zero.
    for (int requests = 0; requests < 5; ++requests) window.Report(100);
    kwb::Clock::Advance(90s);
    window.Report(0xFFFFFFFF);
    kwb::Clock::Advance(240s);
    EXPECT_TRUE(window.IsActive());
    kwb::Clock::Advance(60s);
    EXPECT_FALSE(window.IsActive());
    window.Report(100);
    EXPECT_FALSE(window.IsActive());
}

}  // namespace
}  // namespace VORNSDK
