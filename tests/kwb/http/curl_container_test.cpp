/*
 * Runs the curl transport against real loopback servers, both synchronously and through its queue
 * and threads. The first word of a request's body steers the fixture's server, which echoes the
 * body, delays it, holds it back or drops the connection. Callbacks and session warnings go into
 * one list under a monitor, so tests can compare both results and order. Tests wait for a request
 * to be received or called back before they take the next step, which keeps the interleaving
 * fixed.
 */
#include "kwb/http/curl_container.hpp"

#include <gmock/gmock.h>

#include <filesystem>

#include "kwb/base/exceptions.hpp"
#include "kwb/threads/event.hpp"
#include "kwb/threads/thread.hpp"
#include "standins/common/loopback_server.hpp"
#include "tests/kwb/http/client_helpers.hpp"
#include "tests/support/raw_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace kwb::http {
namespace {

using standin::HttpRequest;
using standin::HttpResponse;
using test::Eventually;
using testing::ElementsAre;
using testing::Pair;

// One hour, so that a stalled transfer does not time out by itself in tests about something else.
constexpr uint32_t kLongerThanAnyTestMs = 3'600'000;

// For /proc/self/fd the count includes the descriptor that the iterator itself opens, which
// cancels out when two counts are compared.
size_t CountEntries(const char* folder) { return std::distance(std::filesystem::directory_iterator(folder), {}); }

// The order of the members matters: container_ is declared last and so destroyed first, because
// its destruction still calls requests back, and they write to outcomes_ under monitor_. The
// server goes next, while the gate and the lists that its handler uses still exist.
class CurlTransport : public testing::Test, public ISession {
protected:
    using Outcome = std::pair<std::string, int32_t>;  // A request's body, and kCurlOk or its error.

    // Checks that it is echoed, notes its outcome, and then does what it was told to.
    struct Request : CCURLWrapperRequest {
        Request(CurlTransport& test, std::string text, std::function<void()> afterwards)
            : CCURLWrapperRequest({test.spill_.Path(), "drav", "dat"}, {"127.0.0.1", "center.test"}),
              test(test),
              text(std::move(text)),
              afterwards(std::move(afterwards)) {
            // The parameter of the same name has been moved from by now, so the member must be
            // named explicitly.
            RequestBody().Write(this->text);
        }

        // Success is passed on to OnError with kCurlOk, so that both endings are noted in the same
        // way.
        void Execute() override {
            EXPECT_EQ(ResponseBody().GetData(), text);
            OnError(kCurlOk);
        }

        void OnError(int32_t code) override {
            // Noted before the follow-up action, which may throw, and with the lock released
            // before it, since that action may push requests or destroy the container.
            test.monitor_.WithLock([&] { test.outcomes_.emplace_back(text, code); });
            if (afterwards) afterwards();
        }

        CurlTransport& test;
        const std::string text;
        const std::function<void()> afterwards;
    };

    // Echoes the body, with a status that asynchronous requests must not mind. The first word may ask for trouble.
    HttpResponse Answer(const HttpRequest& request) {
        // Recorded before the answer is delayed, so AwaitReceived also sees requests that stall or
        // wait at the gate.
        monitor_.WithLock([&] { received_.push_back(request); });
        HttpResponse response{.status = 503, .body = request.body, .drop = request.body.starts_with("drop")};
        if (request.body.starts_with("delay")) response.delay = Milliseconds(5);
        if (request.body.starts_with("stall")) response.delay = HttpResponse::kForever;
        // The wait is bounded, so a test that fails before opening the gate does not hang the
        // server.
        if (request.body.starts_with("gated")) gate_.Wait(test::kPatience);
        return response;
    }

    // A warning enters the list of outcomes with the code 0, which shows its place among the
    // requests called back.
    void InvalidateSession(const std::string& reason) override {
        monitor_.WithLock([&] { outcomes_.emplace_back(reason, 0); });
    }

    // Port, path and session are overwritten whatever the caller passes; the other options are
    // kept. With 0 threads the container serves SendSync but refuses pushed requests.
    void Start(uint32_t threads, CurlOptions options = {.transferTimeoutMs = kLongerThanAnyTestMs}) {
        options.port = server_->Port();
        options.path = "/center?x";
        options.session = this;
        container_ = MakeRef<CCURLWrapperContainer>(threads, options);
    }

    bool Push(std::string body, std::function<void()> afterwards = {}) {
        return container_->PushRequest(MakeRef<Request>(*this, std::move(body), std::move(afterwards)));
    }

    // Makes the bodies one batch, by queueing them from a callback.
    void PushTogether(std::initializer_list<const char*> bodies) {
        // With a single thread, the callback occupies the one that would fetch the requests, so
        // they are all queued before it looks again. The list is copied because its array is gone
        // by the time the callback runs. "first" adds an outcome of its own to those the test must
        // await.
        Push("first", [this, bodies = std::vector(bodies)] {
            for (const char* body : bodies) Push(body);
        });
    }

    // Returns a copy made under the lock, since callbacks may still be adding to the list.
    std::vector<Outcome> Outcomes() const {
        return monitor_.WithLock([this] { return outcomes_; });
    }
    // Returns as soon as there are enough outcomes; a surplus is found only by comparing the list
    // afterwards.
    bool AwaitOutcomes(size_t count) const {
        return Eventually([&] { return monitor_.WithLock([&] { return outcomes_.size() >= count; }); });
    }
    bool AwaitReceived(size_t count) const {
        return Eventually([&] { return monitor_.WithLock([&] { return received_.size() >= count; }); });
    }

    CMonitor monitor_;
    std::vector<Outcome> outcomes_;
    std::vector<HttpRequest> received_;
    KWBEvent gate_;
    test::TempFolder spill_;
    // Optional, so that a test can shut the server down or replace it.
    std::optional<standin::LoopbackServer> server_{[this](const HttpRequest& request) { return Answer(request); }};
    CRefCount<CCURLWrapperContainer> container_;
};

TEST_F(CurlTransport, PostsSynchronouslyToEachRequestsOwnHostOnOneConnection) {
    // A proxy on which nothing is expected to listen: if the transport heeded the variable, the
    // transfers below would fail.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    Start(0);
    // The third case names no host of its own and so falls back to this one's name.
    container_->SetHost({"127.0.0.2", "default.test"});
    const struct {
        std::string body, hostName, hostHeader;
    } cases[] = {{std::string(3000, 'x'), "a.test", "a.test"}, {"", "b.test", "b.test"}, {"x", "", "default.test"}};
    for (const auto& c : cases) {
        const auto request = LoopbackPost(c.body, spill_.Path(), c.hostName);
        ASSERT_EQ(container_->SendSync(request), kCurlOk);
        EXPECT_EQ(request->HttpStatus(), 503);
        EXPECT_EQ(request->ResponseBody().GetData(), c.body);

        const HttpRequest seen = monitor_.WithLock([&] { return received_.back(); });
        EXPECT_EQ(seen.method + " " + seen.target + " " + seen.version, "POST /center?x HTTP/1.1");
        EXPECT_EQ(seen.Header("Host"), c.hostHeader);
        EXPECT_EQ(seen.Header("User-Agent"), "Mozilla/4.0 (compatible; Win32; Orvanta Http Client (curl))");
        // The same number in all three rounds shows that the connection was kept although the host
        // names differ.
        EXPECT_EQ(seen.connection, 1u);
    }
    unsetenv("http_proxy");

    EXPECT_FALSE(Push("there is no thread"));
    // With the server gone, the failure comes back as the result of SendSync and not as an
    // exception.
    server_.reset();
    EXPECT_EQ(container_->SendSync(LoopbackPost("x", spill_.Path())), 7);
}

// An answer that does not say its length beforehand, in a single chunk.
std::string ChunkedResponse(std::string_view body) {
    // The chunk size is written in hex, so 5000 bytes are announced as "1388"; the chunk of size 0
    // ends the body.
    char size[32];
    snprintf(size, sizeof size, "%zx\r\n", body.size());
    return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + size + std::string(body) +
           "\r\n0\r\n\r\n";
}

// An answer of unannounced length goes to a spill file. The first request names a folder that is
// missing, so writing fails; the second one, through the same container, must be unaffected.
TEST_F(CurlTransport, AnAnswerThatCannotBeSpilledFailsOnlyItsOwnTransfer) {
    const test::RawServer talkative([](test::RawConnection& peer) {
        while (peer.Read()) peer.Send(ChunkedResponse(std::string(5000, 'x')));
    });
    CCURLWrapperContainer container(0, {.port = talkative.Port(), .path = "/"});
    constexpr int32_t kWriteError = 23;
    EXPECT_EQ(container.SendSync(LoopbackPost("x", spill_.Path("missing"))), kWriteError);
    EXPECT_EQ(container.SendSync(LoopbackPost("x", spill_.Path())), kCurlOk);
}

// An announced length is judged before the body arrives and gives kTooLarge. An unannounced one
// has to be counted as it comes in and gives kWriteError, at the first byte over the limit: 5000
// pass, 5001 do not. Of the answers that fit, the unannounced one is spilled.
TEST_F(CurlTransport, KeepsAnAnswerOfAnnouncedLengthInMemoryUpToTheCeiling) {
    constexpr size_t kCeiling = 5000;
    constexpr int32_t kWriteError = 23;
    constexpr int32_t kTooLarge = 63;
    const struct {
        bool announced;
        size_t size;
        int32_t result;
        bool spilled = false;
    } cases[] = {
        {true, kCeiling, kCurlOk},
        {true, kCeiling + 1, kTooLarge},
        {false, kCeiling, kCurlOk, true},
        {false, kCeiling + 1, kWriteError},
    };
    for (const auto& c : cases) {
        const std::string body(c.size, 'x');
        const test::RawServer server([&](test::RawConnection& peer) {
            if (peer.Read()) peer.Send(c.announced ? test::RawResponse("200 OK", body) : ChunkedResponse(body));
        });
        CCURLWrapperContainer container(0, {.port = server.Port(), .path = "/", .maxBodySize = kCeiling});
        const auto request = LoopbackPost("x", spill_.Path());
        EXPECT_EQ(container.SendSync(request), c.result) << c.size;
        // libcurl says why it refused a length that it was told; the transport says it of one that it counted.
        EXPECT_EQ(request->Refusal(), c.result == kWriteError ? "answer longer than 5000 bytes" : "") << c.size;
        if (c.result != kCurlOk) continue;
        EXPECT_EQ(request->ResponseBody().GetData(), body);
        EXPECT_EQ(request->ResponseBody().IsSpilled(), c.spilled) << c.announced;
    }
}

// libcurl itself sends a request again where a kept connection broke, but only five times in the life of a handle.
TEST_F(CurlTransport, SendsARequestAgainOnANewConnectionWhereAKeptOneBroke) {
    // More than the five repeats that libcurl grants a handle, so the transport has to do the rest
    // itself.
    constexpr int kRequests = 8;
    for (const uint32_t threads : {0u, 1u}) {
        SCOPED_TRACE(threads);
        const test::RawServer forgetful([](test::RawConnection& peer) {
            // Each connection answers one request, reads the next and breaks without answering it.
            // That request is then the first on a new connection, so eight requests need eight
            // connections.
            if (const auto first = peer.Read()) peer.Send(test::RawResponse("200 OK", first->body));
            if (peer.Read()) peer.ResetOnClose();
        });
        container_ = MakeRef<CCURLWrapperContainer>(
            threads, CurlOptions{.port = forgetful.Port(), .path = "/", .transferTimeoutMs = kLongerThanAnyTestMs});
        for (int request = 0; request < kRequests; ++request) {
            const std::string body = std::to_string(request);
            if (threads == 0) {
                const auto post = LoopbackPost(body, spill_.Path());
                EXPECT_EQ(container_->SendSync(post), kCurlOk) << request;
                EXPECT_EQ(post->ResponseBody().GetData(), body);
            } else {
                ASSERT_TRUE(Push(body));
                // Synchronous requests leave no outcomes, so the count starts from zero in the
                // threaded round.
                ASSERT_TRUE(AwaitOutcomes(static_cast<size_t>(request) + 1));
                EXPECT_EQ(Outcomes().back(), Outcome(body, kCurlOk));
            }
        }
        EXPECT_EQ(forgetful.ConnectionCount(), kRequests);
        // Released while this round's server still exists, as the server ends with the loop body.
        container_ = nullptr;
    }
}

TEST_F(CurlTransport, CallsEachOfAThousandRequestsBackOnceWhenStoppedMidwayAndLeavesNothing) {
    Start(1);  // What libcurl and the trace set up once is no leak.
    container_ = nullptr;
    const size_t descriptors = CountEntries("/proc/self/fd");
    const size_t threads = CountEntries("/proc/self/task");

    // The queue has room for all 1000 requests, so no push may be refused.
    Start(3, {.maxEasyHandles = 8, .maxQueueSize = 1000, .transferTimeoutMs = kLongerThanAnyTestMs});
    std::vector<std::string> bodies;
    for (int i = 0; i < 1000; ++i) {
        const char* const kinds[] = {"now ", "delay ", "now ", "drop "};
        // From 600 on, every fiftieth request stalls, eight in all, so some work is bound to be
        // unfinished when the container stops.
        const std::string kind = i >= 600 && i % 50 == 0 ? "stall " : kinds[i % 4];
        bodies.push_back(kind + std::to_string(i) + std::string(i % 7 == 0 ? 3000 : 0, '.'));
        ASSERT_TRUE(Push(bodies.back(), [i] {
            // The outcome has been noted by now; the exception must not keep the other requests
            // from being called back.
            if (i % 9 == 0) throw std::runtime_error("a careless callback");
        }));
    }
    // Stops with at least half of the requests called back, while others may be queued or under
    // way.
    ASSERT_TRUE(AwaitOutcomes(500));
    container_->Stop();
    container_ = nullptr;

    std::vector<std::string> calledBack;
    for (const auto& [body, code] : Outcomes()) {
        calledBack.push_back(body);
        // Requests cut off by the stop may be of whatever kind. Of the others, exactly those that
        // begin with "drop" must have failed.
        if (code != kCurlDestroyed) {
            EXPECT_EQ(code == kCurlOk, !body.starts_with("drop")) << body << ": " << code;
        }
    }
    // Callbacks come in no fixed order. The bodies are distinct through their numbers, so equal
    // sorted lists mean that none was missed or called back twice.
    std::ranges::sort(bodies);
    std::ranges::sort(calledBack);
    EXPECT_TRUE(calledBack == bodies);
    EXPECT_THAT(spill_.Files(), testing::IsEmpty());

    // A fresh server replaces the old one along with its open connections, so the count compares
    // with the first, which was taken with a server running.
    server_.emplace([](const HttpRequest&) { return HttpResponse{}; });
    EXPECT_LE(CountEntries("/proc/self/fd"), descriptors);
    // An ended thread can linger in /proc for a moment, hence the polling.
    EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/task") <= threads; }));
}

TEST_F(CurlTransport, RefusesWhatTheQueueCannotHoldAndFailsTheRestOnDestructionQueueFirst) {
    test::TraceReader trace;
    Start(1);
    Push("stall");
    // Once the server has it, the stalled request has left the queue and takes up none of its two
    // places.
    ASSERT_TRUE(AwaitReceived(1));
    container_->SetMaxQueueSize(2);
    EXPECT_TRUE(Push("a") && Push("b"));
    EXPECT_FALSE(Push("c"));
    EXPECT_TRUE(trace.WaitFor("Async queue is full. Max size is [2]"));

    container_ = nullptr;
    // "a" and "b" were still queued and come first, in their order; the transfer under way
    // follows.
    EXPECT_THAT(Outcomes(), ElementsAre(Pair("a", -3), Pair("b", -3), Pair("stall", -3)));
}

TEST_F(CurlTransport, OffersARefusedRequestToASecondQueueOnlyWhenThereIsOne) {
    for (const uint32_t threads : {3u, 1u}) {
        test::TraceReader trace;
        Start(threads);
        // A limit of 0 makes every queue refuse, so the request is turned away even where a second
        // one is tried.
        container_->SetMaxQueueSize(0);
        EXPECT_FALSE(Push("refused"));
        ASSERT_TRUE(trace.WaitFor("Async queue is full. Max size is [0]"));
        const bool triedAgain = trace.Text().find("Queue is full, trying another handler.") != std::string::npos;
        EXPECT_EQ(triedAgain, threads > 1) << threads;
        container_ = nullptr;
    }
    // A refused request is not called back: its sender learns of it from the false that
    // PushRequest returns.
    EXPECT_THAT(Outcomes(), testing::IsEmpty());
}

TEST_F(CurlTransport, WarnsTheSessionOnceWhenTimeOutsPassTheLimit) {
    // One handle makes the transfers run one after another, so the order of the outcomes is fixed.
    // Four time-outs and one warning make the five that are awaited.
    Start(1, {.maxEasyHandles = 1, .transferTimeoutMs = 20, .timeoutLimit = 2});
    for (int i = 0; i < 4; ++i) Push("stall");
    ASSERT_TRUE(AwaitOutcomes(5));
    const auto timedOut = Pair("stall", 28);
    const auto warning = Pair("CCURLWrapper::EventLoop invalidating session: 2 timeouts occurred", 0);
    // The warning follows the second time-out, and the two after it bring no further one.
    EXPECT_THAT(Outcomes(), ElementsAre(timedOut, timedOut, warning, timedOut, timedOut));
}

TEST_F(CurlTransport, GivesUpOnAnOverdueTransferAndReusesItsHandle) {
    Start(1, {.maxEasyHandles = 2, .transferTimeoutMs = kLongerThanAnyTestMs});
    PushTogether({"stall", "gated"});
    ASSERT_TRUE(AwaitReceived(3));
    // Moves the program's clock two hours on, past the limit of one hour. This comes before the
    // gate opens, so that the transport finds "stall" overdue when the answer to "gated" wakes it.
    // libcurl does not see this clock, so the code is the transport's own -12.
    Clock::Advance(Milliseconds(2 * kLongerThanAnyTestMs));
    gate_.Set();
    ASSERT_TRUE(AwaitOutcomes(3));
    EXPECT_THAT(Outcomes(), ElementsAre(Pair("first", 0), Pair("gated", 0), Pair("stall", -12)));

    PushTogether({"stall", "second handle"});
    // "stall" takes one of the two handles for good, so "second handle" can finish only if the
    // handle of the abandoned transfer is usable again. Three earlier outcomes and two new ones
    // make five.
    EXPECT_TRUE(AwaitOutcomes(5));
}

TEST_F(CurlTransport, ExecutesNothingWhileInactive) {
    Start(1);
    container_->SetActive(false);
    // The push itself is not checked: the request ends through OnError with -14 and without a call
    // to Execute.
    Push("a");
    ASSERT_TRUE(AwaitOutcomes(1));
    EXPECT_THAT(Outcomes(), ElementsAre(Pair("a", -14)));
}

TEST_F(CurlTransport, ACallbackMayReleaseTheTransport) {
    Start(1);
    // Drops the reference of the fixture from within a callback of the container, which must still
    // fail what is queued.
    Push("gated", [this] { container_ = nullptr; });
    ASSERT_TRUE(AwaitReceived(1));
    // Pushed while the gate holds the first answer back, since container_ must not be touched here
    // once the gate is open.
    Push("late");
    gate_.Set();
    ASSERT_TRUE(AwaitOutcomes(2));
    EXPECT_THAT(Outcomes(), ElementsAre(Pair("gated", 0), Pair("late", -3)));
}

TEST_F(CurlTransport, StoppingAThreadEndsItsStalledSynchronousTransferAndFreesTheHandle) {
    Start(1, {.maxEasyHandles = 1, .transferTimeoutMs = kLongerThanAnyTestMs});
    const auto sender = KWBThread::Create(
        [this] { EXPECT_THROW(container_->SendSync(LoopbackPost("stall", spill_.Path())), CCancelThreadExcep); });
    ASSERT_TRUE(AwaitReceived(1));
    // The only handle is busy with the stalled transfer, so this request can finish only after
    // that handle is given back.
    Push("queued behind it");
    sender->Stop();
    // The thread must have ended by itself, through the exception.
    EXPECT_FALSE(sender->WasKilled());
    EXPECT_TRUE(AwaitOutcomes(1));
}

}  // namespace
}  // namespace kwb::http
