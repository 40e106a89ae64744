/*
 * Checks who holds a lock or unit at a given moment, within one thread, between threads and
 * between processes. Most checks use a wait of zero length, which tells at once whether the object
 * could be taken. Where another thread or process has to get somewhere first, an event or a
 * stopped child shows that it did, so that the outcome doesn't hang on timing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <future>

#include "kwb/base/exceptions.hpp"
#include "kwb/threads/concurrent_locker.hpp"
#include "kwb/threads/mutex.hpp"
#include "kwb/threads/process_lock.hpp"
#include "kwb/threads/semaphore.hpp"
#include "kwb/threads/thread.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/waiting.hpp"

namespace kwb {
namespace {

constexpr Milliseconds kNoWait{0};

// Asks from another thread, since the thread that owns a mutex could lock it again and would see
// it as free. A unit that was obtained is given back, so the check leaves the count as it was.
bool IsFree(KWBSyncObject& object) {
    return std::async(std::launch::async, [&] { return object.Wait(kNoWait) && object.Release(); }).get();
}

TEST(Event, OnlyAnAutoEventIsResetByAWait) {
    KWBEvent manual;
    KWBAutoEvent automatic;
    manual.Set();
    automatic.Set();
    EXPECT_TRUE(manual.Wait(kNoWait) && manual.Wait(kNoWait));
    EXPECT_TRUE(automatic.Wait(kNoWait));
    EXPECT_FALSE(automatic.Wait(Milliseconds(1)));
}

TEST(Semaphore, CountsBetweenZeroAndItsMaximum) {
    KWBSemaphore semaphore(0, 2);
    // A release beyond the maximum adds nothing at all: had it added even one unit, the release of
    // 2 below would no longer fit.
    EXPECT_FALSE(semaphore.ReleaseCount(3));
    EXPECT_TRUE(semaphore.ReleaseCount(2));
    EXPECT_TRUE(semaphore.Wait(kNoWait) && semaphore.Wait(kNoWait));
    EXPECT_FALSE(semaphore.Wait(kNoWait));
}

TEST(Mutex, NeedsOneReleaseForEachLock) {
    KWBMutex mutex;
    {
        const CSyncObjectGuard outer(mutex);
        {
            CSyncObjectGuard inner(mutex);
            // What the inner guard takes here must be balanced by its end: one release too many
            // would free the mutex under `outer`, one too few would leave it locked after both.
            EXPECT_TRUE(inner.TimedRelock(kNoWait));
            inner.Unlock();
        }
        EXPECT_FALSE(IsFree(mutex));
    }
    EXPECT_TRUE(IsFree(mutex));
}

TEST(ConcurrentLocker, OnlyTheInnermostHoldsItsUnit) {
    KWBSemaphore processor(1), network(1);
    const CConcurrentLocker outer(&processor);
    {
        const CConcurrentLocker inner(&network);
        // Entering the inner scope gave the outer unit back; leaving it takes that unit again.
        EXPECT_TRUE(IsFree(processor));
        EXPECT_FALSE(IsFree(network));
    }
    EXPECT_FALSE(IsFree(processor));
    EXPECT_TRUE(IsFree(network));
}

TEST(ConcurrentLocker, ACancelledInnerWaitReleasesTheOuterUnitOnce) {
    // The maximum of 10 leaves room for a second release of the same unit, which would then show
    // as a count of 2. `network` starts at 0, so the inner locker has to wait.
    KWBSemaphore processor(1, 10), network(0, 10);
    KWBEvent started;
    auto thread = KWBThread::Create([&] {
        const CConcurrentLocker outer(&processor);
        started.Set();
        const CConcurrentLocker inner(&network);
    });
    ASSERT_TRUE(started.Wait(test::kPatience));
    thread->Stop();

    EXPECT_TRUE(processor.Wait(kNoWait));
    EXPECT_FALSE(processor.Wait(kNoWait));
    EXPECT_FALSE(network.Wait(kNoWait));
}

TEST(ProcessLock, PassesOnWhenTheHoldingProcessIsKilled) {
    const test::TempFolder folder;
    const std::string path = folder.Path("lock");
    const pid_t holder = fork();
    if (holder == 0) {
        const CProcessLock lock(path);
        // The parent waits for this stop, which proves that the lock is taken. SIGKILL later ends
        // the child without running a destructor, so the lock is given up by the system alone.
        raise(SIGSTOP);
        _exit(0);
    }
    ASSERT_EQ(waitpid(holder, nullptr, WUNTRACED), holder);
    EXPECT_EQ(CFileLock(path).TryLock(), EWOULDBLOCK);

    const auto waiter = KWBThread::Create([&] { const CProcessLock lock(path); });
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(waiter->WaitUntilFinished(test::kPatience));
}

TEST(ProcessLock, IsHeldUntilTheOutermostScopeEndsAndNeverFailsSilently) {
    const test::TempFolder folder;
    const std::string path = folder.Path("lock");
    {
        const CProcessLock outer(path);
        { const CProcessLock inner(path); }
        // Another lock object is refused even in the same process, which shows that the end of
        // `inner` didn't free the file.
        EXPECT_EQ(CFileLock(path).TryLock(), EWOULDBLOCK);
    }
    EXPECT_EQ(CFileLock(path).TryLock(), 0);
    EXPECT_THROW(const CProcessLock lock(folder.Path("missing/lock")), KWBApiExcep);
}

}  // namespace
}  // namespace kwb
