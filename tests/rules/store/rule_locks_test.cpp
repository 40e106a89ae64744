#include "rules/store/rule_files.hpp"
#include "rules/store/rule_store.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <future>

#include "kwb/base/digest.hpp"
#include "kwb/base/rc4.hpp"
#include "kwb/platform/file_lock.hpp"
#include "standins/center/login.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/center/scanner_tables.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/host_log.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using Family = standin::RuleSets::Family;

constexpr const char* kSynchronizationLock = "drav_OrvantaRuleIndex.lock";
constexpr const char* kIndexLock = "drav_OrvantaRuleSync.lock";

// The figure is the one the guide gives, so that moving the patience fails here.
constexpr const char* kLockedOutLine = "CMain::SynchronizeRules() - Waited 30 seconds, but another process holds the ";

// As a host that was stopped, or hung on the disk, while it held a rule lock.
class HostThatHoldsOn {
public:
    explicit HostThatHoldsOn(const std::string& path) : lock_(path) { EXPECT_EQ(lock_.TryLock(), 0) << path; }

private:
    kwb::CFileLock lock_;
};

size_t Occurrences(const std::string& text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class RuleLocksTest : public testing::Test {
public:
    // Runs `call` while the clock is moved on, so that a wait for the lock that `holder` keeps ends. False when it
    // never came back; the holder then lets go, so that a wait without limit ends too.
    template <class Call>
    static bool ReturnsWhileTheClockMovesOn(std::unique_ptr<HostThatHoldsOn>& holder, Call call) {
        auto done = std::async(std::launch::async, call);
        const bool inTime = test::Eventually([&] {
            kwb::Clock::Advance(kRuleLockPatience);
            return done.wait_for(0s) == std::future_status::ready;
        });
        if (!inTime) holder.reset();
        return inTime;
    }

    std::string Synchronize() {
        store.SynchronizeRules(*link.broker.GetSession());
        return store.GetHitRuleNames();
    }

    standin::Center center;
    standin::RuleSets& sets = center.Service<standin::RuleSets>();
    test::CenterLink link{center};
    RuleStore store{link.settings};
};

// A host that keeps either lock for good costs the others one wait a turn: each skips its turn without writing, its
// log hears of it once, and the first turn after the holder let go fetches what was missed.
TEST_F(RuleLocksTest, ATurnThatFindsARuleLockKeptIsSkippedAndTheNextCatchesUp) {
    sets.Publish(Family::Fixed, "k", standin::RecordSet("1", 1, {"text,f,1,0,0,1"}));
    for (const char* lockFile : {kSynchronizationLock, kIndexLock}) {
        SCOPED_TRACE(lockFile);
        RuleStore next(link.settings);
        test::HostLog log;
        auto holder = std::make_unique<HostThatHoldsOn>(link.folder.Path(lockFile));
        for (int turn = 0; turn < 2; ++turn) {
            ASSERT_TRUE(ReturnsWhileTheClockMovesOn(holder, [&] { next.SynchronizeRules(*link.broker.GetSession()); }));
            EXPECT_EQ(next.GetHitRuleNames(), "");
        }
        EXPECT_FALSE(std::filesystem::exists(link.folder.Path("drav_findex.dat")));
        EXPECT_EQ(log.CountOf(kLockedOutLine), 1u);

        holder.reset();
        next.SynchronizeRules(*link.broker.GetSession());
        EXPECT_EQ(next.GetHitRuleNames(), "f,");
        std::filesystem::remove(link.folder.Path("drav_findex.dat"));
        std::filesystem::remove(link.folder.Path("drav_k1f.dat"));
    }
}

// The files are replaced only whole, and carry what proves them whole, so a start reads them without the lock; it
// writes nothing, so what a repair would drop stays for the holder or for a later start.
TEST_F(RuleLocksTest, AStartThatFindsTheIndexLockKeptLoadsTheFilesAndWritesNothing) {
    sets.Publish(Family::Fixed, "k", standin::RecordSet("1", 1, {"text,f,1,0,0,1"}));
    sets.Publish(Family::Scanner, "k", standin::ScannerSet("1", 1, {{"text", "s,1,0,0,1"}}));
    ASSERT_EQ(Synchronize(), "f,s,");
    const std::string index = link.folder.Read("drav_findex.dat") + "missing: 1,1\r\ndropped: 1,0\r\n";
    link.folder.Write("drav_findex.dat", index);
    link.folder.Write("drav_droppedf.dat", "");
    // As an earlier release wrote it, without the digest line that a start under the lock would add.
    const auto encipher = [&](std::string_view bytes) {
        return kwb::CRC4(kwb::KWBMD5::ComputeBytes(link.settings->Config().secrets.ruleFileKey)).Apply(bytes);
    };
    const std::string records = encipher(link.folder.Read("drav_k1f.dat"));
    const std::string earlier = encipher(std::string_view(records).substr(records.find('\n') + 1));
    link.folder.Write("drav_k1f.dat", earlier);

    auto holder = std::make_unique<HostThatHoldsOn>(link.folder.Path(kIndexLock));
    RuleStore restarted(link.settings);
    test::HostLog log;
    for (int start = 0; start < 2; ++start)
        ASSERT_TRUE(ReturnsWhileTheClockMovesOn(holder, [&] { restarted.ReloadRules(link.settings); }));
    EXPECT_EQ(restarted.GetHitRuleNames(), "f,s,");
    EXPECT_EQ(log.CountOf("CMain::ReloadRules() - Waited 30 seconds, but another process holds the index lock"), 1u);
    EXPECT_EQ(link.folder.Read("drav_findex.dat"), index);
    EXPECT_TRUE(std::filesystem::exists(link.folder.Path("drav_droppedf.dat")));
    EXPECT_EQ(link.folder.Read("drav_k1f.dat"), earlier);
    EXPECT_TRUE(restarted.IsRefetchDue());
}

// Without a list of the scanner's sets, a turn reads the other families' files again when the local rules change; a
// kept index lock costs that turn one wait too, and its log hears of it, as at any other lock.
TEST_F(RuleLocksTest, AReloadWithinATurnThatFindsTheIndexLockKeptEndsTheTurn) {
    center.Service<standin::Login>().Set("X-RuleSetMask", "0");
    center.Service<standin::Login>().Set("X-LocalViewCustomRulesEnabled", "1");
    sets.Publish(Family::Fixed, "k", standin::RecordSet("1", 1, {"text,f,1,0,0,1"}));
    sets.Publish(Family::Compound, "k", standin::RecordSet("1", 1, {"(1.5 + 2 > 3),c,3,2,0,1"}));
    link.folder.Write("customRules/mine", "raw L text\n");
    ASSERT_THAT(Synchronize(), testing::HasSubstr("L,"));
    link.folder.Write("customRules/mine", "raw M text\n");

    auto holder = std::make_unique<HostThatHoldsOn>(link.folder.Path(kIndexLock));
    test::TraceReader trace;
    test::HostLog log;
    ASSERT_TRUE(ReturnsWhileTheClockMovesOn(holder, [&] { store.SynchronizeRules(*link.broker.GetSession()); }));
    EXPECT_EQ(Occurrences(trace.Text(), "LoadInstances() - Another process holds the index lock"), 1u);
    EXPECT_EQ(log.CountOf(kLockedOutLine), 1u);

    holder.reset();
    EXPECT_THAT(Synchronize(), testing::AllOf(testing::HasSubstr("M,"), testing::HasSubstr("c,"),
                                              testing::HasSubstr("f,"), testing::Not(testing::HasSubstr("L,"))));
}

// A host that dies frees its locks with it, so nobody waits for one: without moving the clock on, a synchronisation
// would wait the whole patience and then skip its turn.
TEST_F(RuleLocksTest, ALockWhoseHolderDiedIsTakenAtOnce) {
    sets.Publish(Family::Fixed, "k", standin::RecordSet("1", 1, {"text,f,1,0,0,1"}));
    for (const char* lockFile : {kSynchronizationLock, kIndexLock}) {
        SCOPED_TRACE(lockFile);
        const std::string path = link.folder.Path(lockFile);
        int locked[2];
        ASSERT_EQ(pipe(locked), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            const int file = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            const char held = file >= 0 && flock(file, LOCK_EX) == 0 ? 1 : 0;
            if (write(locked[1], &held, 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        close(locked[1]);
        char held = 0;
        EXPECT_EQ(read(locked[0], &held, 1), 1);
        close(locked[0]);
        EXPECT_EQ(held, 1);
        kill(holder, SIGKILL);
        ASSERT_EQ(waitpid(holder, nullptr, 0), holder);

        test::HostLog log;
        RuleStore next(link.settings);
        next.SynchronizeRules(*link.broker.GetSession());
        EXPECT_EQ(next.GetHitRuleNames(), "f,");
        EXPECT_EQ(log.CountOf(kLockedOutLine), 0u);
    }
}

}  // namespace
}  // namespace VORNSDK
