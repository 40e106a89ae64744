/*
 * Runs small bodies on a `KWBThread` and checks how they end: cancelled, finished, late or with an
 * exception. Body and test share plain locals without a lock, so the order matters: an event
 * usually shows first that the body is running, then the test cancels, stops or waits for the
 * thread, and it reads the locals after that. The locals must outlive the thread, which refers to
 * them.
 */
#include "kwb/threads/thread.hpp"

#include <gmock/gmock.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <csignal>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/threads/cancellation.hpp"
#include "kwb/threads/mutex.hpp"
#include "kwb/threads/process_lock.hpp"
#include "kwb/threads/semaphore.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace kwb {
namespace {

using test::kPatience;

TEST(Thread, IsCancelledOutOfEveryKindOfWaitWhenItsHolderGoes) {
    const test::TempFolder folder;
    const CProcessLock heldFile(folder.Path("lock"));
    KWBAPCCriticalSection section;
    const CSyncObjectGuard heldSection(section);
    const CHandle silent(eventfd(0, 0));

    // Each of these blocks for good, as the test thread holds the file and the section and nobody
    // signals the rest. A zero timeout doesn't let `section.Wait` return while the section is
    // held.
    const std::function<void()> waits[] = {
        [] { KWBEvent().Lock(); },
        [] { KWBSemaphore(0, 1).Lock(); },
        [] { Sleep(kForever); },
        [&] { section.Wait(Milliseconds(0)); },
        [&] { const CProcessLock lock(folder.Path("lock")); },
        [&] { WaitForDescriptor(silent.Get(), POLLIN, kForever); },
    };
    for (const auto& wait : waits) {
        KWBEvent started, waiting;
        bool returned = false;
        auto thread = KWBThread::Create([&] {
            started.Set();
            wait();
            returned = true;
        });
        ASSERT_TRUE(started.Wait(kPatience));
        // The waiting thread itself runs the queued call, so this signal shows that the wait has
        // begun, which `started` alone can't.
        thread->QueueAPC([&] { waiting.Set(); });
        ASSERT_TRUE(waiting.Wait(kPatience));
        // Dropping the last reference cancels the thread and waits for its end, so `returned` can
        // be read without a lock.
        thread.Reset();
        EXPECT_FALSE(returned) << "wait " << &wait - waits;
    }
}

TEST(Thread, RunsQueuedCallsInOrderAndGoesOnWaiting) {
    KWBEvent go;
    std::string order;
    const auto thread = KWBThread::Create([&] { order += go.Lock() ? "!" : "?"; });
    for (const char c : {'a', 'b', 'c'}) thread->QueueAPC([&order, c] { order += c; });
    // Queued last, so the wait can't end before the three letters are added, and `!` must follow
    // them.
    thread->QueueAPC([&] { go.Set(); });
    ASSERT_TRUE(thread->WaitUntilFinished(kPatience));
    EXPECT_EQ(order, "abc!");
}

TEST(Thread, StaysCancelledExceptWhileUnwindingOrShielded) {
    KWBEvent started;
    std::string steps;
    const auto thread = KWBThread::Create([&] {
        started.Set();
        // This wait reports the request as a result and doesn't throw, so the body goes on while
        // cancelled.
        if (WaitForStop(kForever)) steps += "told ";
        {
            const CAutoDisableCancel noCancel;
            Sleep(Milliseconds(1));
            steps += "shielded ";
        }
        const CScopeExit cleanUp([&] {
            // Runs while the cancellation unwinds the stack. A second throw from here would end
            // the program, so the call must do nothing now.
            CancellationPoint();
            steps += "unwound";
        });
        try {
            CancellationPoint();
        } catch (...) {
            // A catch-all would swallow the cancellation and let the body go on to `survived`, so
            // it has to be passed on.
            RethrowIfCancellation();
        }
        steps += "survived ";
    });
    ASSERT_TRUE(started.Wait(kPatience));
    thread->Cancel();
    EXPECT_EQ(steps, "told shielded unwound");
}

TEST(Thread, ThatMissesItsTimeIsReportedAndStillJoined) {
    test::TraceReader trace;
    KWBEvent started;
    bool ranToItsEnd = false;
    const auto thread = KWBThread::Create([&] {
        started.Set();
        // Ends on the report that the thread is late, so the body can finish only after its time
        // has run out, and `Stop` must still wait for it.
        ranToItsEnd = trace.WaitFor("Killing Thread: ");
    });
    ASSERT_TRUE(started.Wait(kPatience));
    thread->Stop(Milliseconds(0));
    EXPECT_TRUE(ranToItsEnd);
    EXPECT_TRUE(thread->WasKilled());
}

TEST(Thread, MayCancelItselfAndDropItsOwnObject) {
    KWBEvent unwound;
    CRefCount<KWBThread> holder = KWBThread::Create([&] { Sleep(kForever); });
    holder->QueueAPC([&] {
        // Declared before `last` and so destroyed after it: the event is set once this reference
        // to the thread's object is gone.
        const CScopeExit signal([&] { unwound.Set(); });
        const CRefCount<KWBThread> last = std::move(holder);
        last->Cancel();
        ADD_FAILURE() << "Cancel returned";
    });
    ASSERT_TRUE(unwound.Wait(kPatience));
}

TEST(Thread, LetsNoExceptionOutAndNoSignalIn) {
    test::TraceReader trace;
    sigset_t blocked;
    const auto thread = KWBThread::Create([&] {
        // With no new set given, the first argument is ignored and the call just reads the
        // thread's mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        throw 42;
    });
    ASSERT_TRUE(thread->WaitUntilFinished(kPatience));
    EXPECT_THAT(trace.Text(), testing::HasSubstr("KWBThreadProc() - Unhandled exception"));
    EXPECT_TRUE(sigismember(&blocked, SIGTERM));

    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGTERM)) << "the creator keeps its own mask";
}

}  // namespace
}  // namespace kwb
