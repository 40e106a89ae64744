/*
 * Feeds small jobs to a thread pool and checks their order, the trace of their failures, the
 * number of workers, and stopping and destruction with work in hand. Jobs report back through
 * events and locals captured by reference, so each test waits for its event before it looks at
 * them. With a maximum of one worker, jobs run one after another, and a later job can tell that
 * the earlier ones are over.
 */
#include "kwb/threads/thread_pool.hpp"

#include <gmock/gmock.h>

#include "kwb/base/exceptions.hpp"
#include "kwb/platform/process.hpp"
#include "kwb/threads/event.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace kwb {
namespace {

using test::kPatience;
using testing::HasSubstr;

// The work runs later on a worker, so whatever it captures by reference must live until then.
CRefCount<CRequest> Job(std::function<void()> work, int priority = CRequest::kUsualPriority) {
    struct Request : CRequest {
        void Execute() override { work(); }
        std::function<void()> work;
    };
    const auto request = MakeRef<Request>();
    request->work = std::move(work);
    request->priority = priority;
    return request;
}

TEST(ThreadPool, RunsUrgentWorkFirstThenByAgeTimesPriorityAndSurvivesFailures) {
    std::string order;
    KWBEvent done;
    CThreadPool pool;
    const auto add = [&](char name, int priority) {
        pool.AddRequest(Job([&order, name] { throw KWBExcep(order += name); }, priority));
    };
    // A negative priority makes the product fall with age, here to -3 x 1000, so this job comes
    // last and its event means the others have run.
    pool.AddRequest(Job([&] { done.Set(); }, -3));
    add('b', 2);  // 2 x 1000 s
    Clock::Advance(Seconds(700));
    add('c', 5);  // 5 x 300 s
    add('d', 5);
    // At the start `b` stands at 2000 and beats `c` and `d` at 1500 each; of those two, the one
    // added first goes first.
    Clock::Advance(Seconds(300));
    // Its age is about 0 and so is its product, yet it must come first: urgent work isn't ranked
    // by the product.
    add('a', 99);

    pool.SetMaxThreads(1);
    pool.Start();
    ASSERT_TRUE(done.Wait(kPatience));
    EXPECT_EQ(order, "abcd");
}

TEST(ThreadPool, TracesAFailedRequestAndThenWhatItKnowsOfTheFailure) {
    const struct {
        std::function<void()> fail;
        std::string lines;
    } cases[] = {
        {[] { throw KWBExcep("no room", Traced::No); }, "Exception: Tid: %, Error: no room\nno room\n"},
        {[] { throw "too late"; }, "Exception: Tid: %, Error: too late\ntoo late\n"},
        {[] { throw static_cast<const char*>(nullptr); }, "Exception: Tid: %, Error: \n\n"},
        {[] { throw 7; }, "Unhandled Exception: Tid: %\n\n"},
    };
    test::TraceReader trace;
    CThreadPool pool;
    pool.SetMaxThreads(1);
    pool.Start();
    for (const auto& c : cases) {
        int worker = 0;
        KWBEvent done;
        pool.AddRequest(Job([&] { worker = CurrentThreadId(), c.fail(); }));
        // The single worker gets here after it has dealt with the failure, so the trace is
        // complete once `done` is set.
        pool.AddRequest(Job([&] { done.Set(); }));
        ASSERT_TRUE(done.Wait(kPatience));
        std::string lines = "CWorkerThread::Run () " + c.lines;
        lines.replace(lines.find('%'), 1, std::to_string(worker));
        EXPECT_THAT(trace.Text(), HasSubstr(lines));
    }
}

TEST(ThreadPool, GrowsWithTheBacklogAndShrinksToALoweredMaximum) {
    const struct {
        int minimum, queued;
        size_t workers;
    } cases[] = {{2, 0, 2}, {0, 0, 0}, {0, 1, 1}, {2, 9, 4}, {2, 100, 10}};
    for (const auto& c : cases) {
        // Declared before the pool and so destroyed after it, as queued jobs refer to it.
        KWBEvent go;
        CThreadPool pool;
        pool.SetMinThreads(c.minimum);
        // Jobs block until `go` is set, so none can finish and change the backlog while the
        // workers are counted.
        for (int i = 0; i < c.queued; ++i) pool.AddRequest(Job([&] { go.Lock(); }));
        pool.Start();
        EXPECT_EQ(pool.WorkerCount(), c.workers) << c.queued << " queued";

        // The event stays set, which lets the one worker that may remain pass through the whole
        // backlog.
        go.Set();
        pool.SetMaxThreads(1);
        EXPECT_LE(pool.WorkerCount(), 1u);
        EXPECT_TRUE(test::Eventually([&] { return pool.GetQueueSize() == 0; }));
    }
}

TEST(ThreadPool, StopsWithWorkQueuedAndTakesItUpAgain) {
    KWBEvent running, resumed;
    CThreadPool pool;
    pool.SetMaxThreads(1);
    pool.Start();
    // Nobody can set this temporary event, so the job ends only when `Stop` cancels it.
    pool.AddRequest(Job([&] { running.Set(), KWBEvent().Lock(); }));
    pool.AddRequest(Job([&] { resumed.Set(); }));
    ASSERT_TRUE(running.Wait(kPatience));

    pool.Stop();
    EXPECT_EQ(pool.GetQueueSize(), 1u);
    EXPECT_TRUE(pool.Start());
    EXPECT_TRUE(resumed.Wait(kPatience));
}

TEST(ThreadPool, MayBeDestroyedByItsOwnRequest) {
    KWBEvent added, destroyed;
    auto pool = std::make_unique<CThreadPool>();
    pool->Start();
    pool->AddRequest(Job([&] {
        // Waits until `AddRequest` has returned; otherwise the pool could be destroyed while the
        // test thread is still inside it.
        added.Lock();
        pool.reset();
        destroyed.Set();
    }));
    added.Set();
    EXPECT_TRUE(destroyed.Wait(kPatience));
}

}  // namespace
}  // namespace kwb
