#include "av/av_engine.hpp"

#include <gmock/gmock.h>
#include <pthread.h>

#include <future>

#include "av/engine_lock.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/platform/file_lock.hpp"
#include "standins/downloads/av_publisher.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using standin::AVPublisher;

// While it lives no thread can start, for want of room for its stack.
class NoMoreThreads {
public:
    NoMoreThreads() {
        pthread_getattr_default_np(&attributes_);
        pthread_attr_getstacksize(&attributes_, &usualSize_);
        SetStackSize(size_t{1} << 60);
    }
    ~NoMoreThreads() {
        SetStackSize(usualSize_);
        pthread_attr_destroy(&attributes_);
    }

private:
    void SetStackSize(size_t size) {
        pthread_attr_setstacksize(&attributes_, size);
        pthread_setattr_default_np(&attributes_);
    }

    pthread_attr_t attributes_;
    size_t usualSize_ = 0;
};

class AVEngineTest : public testing::Test {
protected:
    AVEngineTest() { publisher.Publish(standin::FullAVArchive("100", "")); }

    std::optional<std::string> Start(const std::string& keys = "") {
        settings =
            CSettings::Create(keys + publisher.Config() + ";ServerAddress=center.invalid;TempDir=" + folder.Path());
        engine.emplace(folder.Path(), stats);
        return engine->InitWithCurrentDefinitions(settings);
    }

    size_t FullDownloads(const std::string& version) { return server.Requests(AVPublisher::FullFile(version)).size(); }

    test::TempFolder folder;
    standin::DownloadServer server;
    AVPublisher publisher{server};
    CStatsCollector stats;
    CPtr<CSettings> settings;
    std::optional<CAVEngine> engine;
};

TEST_F(AVEngineTest, RepeatsTheFullUpdateOnceItsIntervalHasPassed) {
    ASSERT_EQ(Start("AV-FullUpdateIntervalMin=100;"), std::nullopt);
    for (const size_t downloads : {1, 2, 2, 3}) {
        kwb::Clock::Advance(60min);
        EXPECT_TRUE(engine->UpdateDefFile());
        EXPECT_EQ(FullDownloads("100"), downloads);
    }
}

TEST_F(AVEngineTest, ForcedFullUpdatesAndIncrementsCanBeSwitchedOff) {
    ASSERT_EQ(Start("AV-FullUpdateIntervalMin=0;AV-IncrementalUpdateMode=0;"), std::nullopt);
    kwb::Clock::Advance(1000h);
    EXPECT_TRUE(engine->UpdateDefFile());
    EXPECT_EQ(FullDownloads("100"), 1U);

    publisher.Publish(standin::FullAVArchive("101", ""), {standin::IncrementalAVArchive({"100", "101"}, "")});
    EXPECT_TRUE(engine->UpdateDefFile());
    EXPECT_EQ(FullDownloads("101"), 1U);
}

TEST_F(AVEngineTest, DoesNotWaitForUpdatesThatCouldNotStartAndStartsThemLater) {
    ASSERT_EQ(Start(), std::nullopt);
    {
        const NoMoreThreads noMoreThreads;
        EXPECT_THAT([&] { Start(); }, testing::Throws<CGeneralError>(testing::Property(
                                          &CException::Text, testing::StrEq("AV Engine Failed to update def files"))));
        EXPECT_EQ(engine->Init(settings), "Cannot initialize definition files update process.");
    }
    EXPECT_EQ(engine->InitWithCurrentDefinitions(settings), std::nullopt);
    EXPECT_EQ(FullDownloads("100"), 1U);
}

TEST_F(AVEngineTest, FailsForGoodWhenTheLibraryDoesNotInitialise) {
    kwb::CDynamicLoader stranger;
    ASSERT_TRUE(stranger.Load(standin::AVLibraryPath()));
    ASSERT_EQ(stranger.Find<decltype(vseGlobalInit)>("vseGlobalInit")(nullptr), VSE_OK);

    EXPECT_EQ(Start(), "Cannot initialize Quenta AV engine.");
    engine.reset();
    EXPECT_EQ(stranger.Find<decltype(vseGlobalRelease)>("vseGlobalRelease")(), VSE_OK);
}

TEST_F(AVEngineTest, GivesUpOnALibraryThatStaysBusyAndLeavesItLoaded) {
    ASSERT_EQ(Start(), std::nullopt);
    const ScanLibrary::EntryPoints calls = engine->Library().Calls();
    VseHandle busy = 0;
    ASSERT_EQ(calls.init(0, VSE_INIT_INTERFACE, folder.Path().c_str(), nullptr, nullptr, &busy), VSE_OK);

    test::TraceReader trace;
    engine.reset();
    EXPECT_TRUE(trace.WaitFor("AV Engine failed to terminate, AV functionality will not be available. Error: -1"));
    EXPECT_EQ(calls.release(busy), VSE_OK);
    EXPECT_EQ(calls.globalRelease(), VSE_OK);
}

// As a host that stopped, or hung on the disk, while it installed.
class InstallerThatHoldsOn {
public:
    explicit InstallerThatHoldsOn(const std::string& folder) : lock_(folder + "antivir-v2-update.lock") {
        EXPECT_EQ(lock_.TryLock(), 0);
    }

private:
    kwb::CFileLock lock_;
};

TEST_F(AVEngineTest, AStartFindsTheInstallationLockHeldAndScansWhatIsOnDisk) {
    ASSERT_EQ(Start(), std::nullopt);
    engine.reset();
    auto holder = std::make_unique<InstallerThatHoldsOn>(folder.Path());
    auto started = std::async(std::launch::async, [&] { return Start(); });
    const bool inTime = started.wait_for(test::kPatience) == std::future_status::ready;
    holder.reset();  // so that a start that waits comes to its end
    ASSERT_TRUE(inTime);
    EXPECT_EQ(started.get(), std::nullopt);
    EXPECT_EQ(engine->GetDefFileVersion(0), "100");
}

// A scan that must wait for newer definitions than those on disk fails once its engine gave up installing them for
// another process that kept the lock, and every scan fails until a check installs them.
TEST_F(AVEngineTest, AWaitForNewerDefinitionsEndsWithACheckThatAnotherInstallerLockedOut) {
    ASSERT_EQ(Start(), std::nullopt);
    engine.reset();
    publisher.Publish(standin::FullAVArchive("101", ""));
    auto holder = std::make_unique<InstallerThatHoldsOn>(folder.Path());
    test::TraceReader trace;
    auto started = std::async(std::launch::async, [&] { return Start("AVWaitForUpdatedDefFiles=1;"); });
    const bool inTime = test::Eventually([&] {
        kwb::Clock::Advance(kInstallationLockPatience);
        return started.wait_for(0s) == std::future_status::ready;
    });
    holder.reset();
    if (!inTime && trace.WaitFor("Another installer holds the lock")) engine->UpdateDefFile();  // frees the scan
    ASSERT_TRUE(inTime);
    const auto failedUpdate = testing::Throws<CGeneralError>(
        testing::Property(&CException::Text, testing::StrEq("AV Engine Failed to update def files")));
    EXPECT_THAT([&] { started.get(); }, failedUpdate);
    EXPECT_THAT([&] { (void)engine->InitWithCurrentDefinitions(settings); }, failedUpdate);

    EXPECT_TRUE(engine->UpdateDefFile());
    EXPECT_EQ(engine->InitWithCurrentDefinitions(settings), std::nullopt);
    EXPECT_EQ(engine->GetDefFileVersion(0), "101");
}

// What an installer that died left aside, each file as large as a whole set, goes at the next check, and at a start
// whose check cannot download; while another holds the lock, it may be that one's work in progress, and stays.
const char* const kLeftAside[] = {"antivir-v2.def.1A2B3C.tmp", "zqengcon-v2.def_bkp.FF00.tmp"};

TEST_F(AVEngineTest, ACheckRemovesWhatADeadInstallerLeftAsideButNotWhatALiveOneWrites) {
    ASSERT_EQ(Start(), std::nullopt);
    const auto& leftovers = kLeftAside;
    for (const bool holderLives : {true, false}) {
        for (const char* name : leftovers) folder.Write(name, "a whole set");
        auto holder = holderLives ? std::make_unique<InstallerThatHoldsOn>(folder.Path()) : nullptr;
        EXPECT_TRUE(engine->UpdateDefFile());
        holder.reset();
        for (const char* name : leftovers) EXPECT_EQ(kwb::FileExists(folder.Path(name)), holderLives) << name;
    }
}

TEST_F(AVEngineTest, AStartRemovesWhatADeadInstallerLeftAside) {
    ASSERT_EQ(Start(), std::nullopt);
    engine.reset();
    server.Withdraw(AVPublisher::kHitFile);  // so that no check comes to look at the folder
    for (const char* name : kLeftAside) folder.Write(name, "a whole set");
    engine.emplace(folder.Path(), stats);
    ASSERT_EQ(engine->Init(settings), std::nullopt);
    for (const char* name : kLeftAside) EXPECT_FALSE(kwb::FileExists(folder.Path(name))) << name;
}

// The wait of a cycle for the lock is measured by the clock, which the test moves on while the update waits.
TEST_F(AVEngineTest, AnUpdateWaitsForTheInstallationLockOnlyForAWhile) {
    ASSERT_EQ(Start(), std::nullopt);
    publisher.Publish(standin::FullAVArchive("101", ""));
    auto holder = std::make_unique<InstallerThatHoldsOn>(folder.Path());
    auto updated = std::async(std::launch::async, [&] { return engine->UpdateDefFile(); });
    const bool inTime = test::Eventually([&] {
        kwb::Clock::Advance(kInstallationLockPatience);
        return updated.wait_for(0s) == std::future_status::ready;
    });
    holder.reset();
    ASSERT_TRUE(inTime);
    EXPECT_FALSE(updated.get());
    EXPECT_EQ(engine->GetDefFileVersion(0), "100");

    EXPECT_TRUE(engine->UpdateDefFile());
    EXPECT_EQ(engine->GetDefFileVersion(0), "101");
}

// A download that takes longer than the patience leaves the install all of it: another engine that holds the lock
// for a moment when the archive has come costs this check nothing.
TEST_F(AVEngineTest, ALongDownloadLeavesTheInstallItsWholeWaitForTheLock) {
    ASSERT_EQ(Start(), std::nullopt);
    publisher.Publish(standin::FullAVArchive("101", ""));
    std::promise<std::unique_ptr<InstallerThatHoldsOn>> holding;
    server.BeforeAnswering(AVPublisher::FullFile("101"), [&] {
        kwb::Clock::Advance(kInstallationLockPatience + 1s);
        holding.set_value(std::make_unique<InstallerThatHoldsOn>(folder.Path()));
    });
    test::TraceReader trace;
    auto updated = std::async(std::launch::async, [&] { return engine->UpdateDefFile(); });
    auto holder = holding.get_future();
    const bool installing = trace.WaitFor("HandleFile()] start");
    if (holder.wait_for(test::kPatience) == std::future_status::ready) holder.get().reset();
    ASSERT_TRUE(installing);
    EXPECT_TRUE(updated.get());
    EXPECT_EQ(engine->GetDefFileVersion(0), "101");
}

// The guide gives hosts this figure: an install that waited so long for the lock waits for the next check instead.
TEST(InstallationLock, HostsAreToldHowLongAnInstallWaitsForIt) { EXPECT_EQ(kInstallationLockPatience, 30s); }

}  // namespace
}  // namespace VORNSDK
