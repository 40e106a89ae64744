#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/support/av_fixture.hpp"

namespace test {
namespace {

using AVLifeCycle = AVFixture;

testing::AssertionResult FailedToStart(const std::string& reason) {
    return FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, "AV Engine Failed to Initialize. Error " + reason);
}

TEST_F(AVLifeCycle, GivesTheLibrarysVersionsAndSetsItsOptions) {
    const Engine engine = StartScanning("AVScanMode=VeryHigh;AVMemoryLimitation=64");
    EXPECT_EQ(Take(ZSDKMain_GetAVSdkVersion(engine)), "5.2.16");
    EXPECT_EQ(Take(ZSDKMain_GetAVScanEngineVersion(engine)), "200.255.1024");
    EXPECT_EQ(Take(ZSDKMain_GetAVDefFileVersion(engine, 0)), "100");
    EXPECT_EQ(Take(ZSDKMain_GetAVDefFileVersion(engine, 1)), "100 4/0=0 6/0=5 7/6=64 9/0=112");
}

TEST_F(AVLifeCycle, TextsThatTheLibraryLeavesOpenEndWithTheirBuffer) {
    const Engine engine = StartScanning();
    publisher.Publish(standin::FullAVArchive("101", std::string(kThreats) + "!no-nul\n"));
    ASSERT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    EXPECT_EQ(Take(ZSDKMain_GetAVDefFileVersion(engine, 0)), "101#");
    EXPECT_EQ(Scan(engine, "<alpha>"), "Alpha" + std::string(10240 - 5, '#') + "/6/24/1;");
}

TEST_F(AVLifeCycle, SwitchedOffItHasNoVersionsButStillUpdates) {
    WriteDefinitions(kThreats);
    const Engine engine = Start(AVKeys("AV-Enabled=0"));
    EXPECT_EQ(Take(ZSDKMain_GetAVSdkVersion(engine)), "");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
}

TEST_F(AVLifeCycle, PermanentFailureIsNamedOnceAndNeverWaitedOut) {
    const struct {
        std::string keys;
        const char* reason;
    } cases[] = {
        {AVKeys("AVLibPath=" + folder.Path("none.so")), "Cannot find Quenta AV dynamic libraries."},
        {AVKeys("AVLibPath=" + standin::IncompleteAVLibraryPath()), "Cannot find Quenta AV dynamic libraries."},
        {"AV-Enabled=1;AVWaitForUpdatedDefFiles=1;AVDefPath=" + definitions.Path() +
             ";AVLibPath=" + standin::AVLibraryPath(),
         "Definition files URL is missing."},
    };
    for (const auto& c : cases) {
        const Engine engine = Start(c.keys);
        EXPECT_EQ(Scan(engine, "<alpha>"), kScanFailed);
        EXPECT_TRUE(FailedToStart(c.reason)) << c.keys;
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0);
        EXPECT_TRUE(FailedToStart("Permanent initialization failure."));
        EXPECT_EQ(Counter(engine, "AVTotalClassifyObjectErrors"), 1);
    }
}

// The library would wait for ever for the other end of a FIFO.
TEST_F(AVLifeCycle, ADefinitionFileThatIsNoPlainFileFailsTheScansUntilItIsOne) {
    server.Withdraw(standin::AVPublisher::kHitFile);
    for (const char* name : {"antivir-v2.def", "zqengcon-v2.def"}) {
        WriteDefinitions(kThreats);
        std::filesystem::remove(definitions.Path(name));
        ASSERT_EQ(mkfifo(definitions.Path(name).c_str(), 0600), 0);
        const Engine engine = Start(AVKeys("AVWaitForUpdatedDefFiles=0"));
        EXPECT_EQ(Scan(engine, "<alpha>"), kScanFailed) << name;
        EXPECT_TRUE(FailedToStart("Cannot initialize AV Scanner.")) << name;

        std::filesystem::remove(definitions.Path(name));
        WriteDefinitions(kThreats);
        EXPECT_EQ(Scan(engine, "<alpha>"), kAlpha) << name;
    }
}

TEST_F(AVLifeCycle, WithoutWaitingItFailsUntilThereAreDefinitions) {
    server.Withdraw(standin::AVPublisher::kHitFile);
    const Engine engine = Start(AVKeys("AVWaitForUpdatedDefFiles=0"));
    EXPECT_EQ(Scan(engine, "<alpha>"), kScanFailed);
    EXPECT_TRUE(FailedToStart("Cannot initialize AV Scanner."));

    WriteDefinitions(kThreats);
    EXPECT_EQ(Scan(engine, "<alpha>"), kAlpha);
}

TEST_F(AVLifeCycle, ServiceManagerFetchesTheDefinitionsUnasked) {
    const Engine engine = StartWithBackground(AVKeys());
    ZSDKMain_Authenticate(engine);
    EXPECT_TRUE(Eventually([&] { return !server.Requests(standin::AVPublisher::FullFile("100")).empty(); }));
}

TEST_F(AVLifeCycle, ClosingOneOfTwoEnginesLeavesTheOtherScanning) {
    const TempFolder otherDefinitions;
    Engine first = StartScanning();
    const Engine second = StartScanning("AVDefPath=" + otherDefinitions.Path());
    first.Reset();
    EXPECT_EQ(Scan(second, "<alpha>"), kAlpha);
}

TEST_F(AVLifeCycle, ClosesDuringAStalledUpdate) {
    const size_t threads = ThreadCount();
    const std::string archive = standin::AVPublisher::FullFile("100");
    server.AnswerOnce(archive, {.delay = standin::HttpResponse::kForever});
    Engine engine = Start(AVKeys("ReceiveTimeout=3600000;RequestTimeout=3600000"));
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0);
    ASSERT_TRUE(Eventually([&] { return !server.Requests(archive).empty(); }));

    engine.Reset();
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }));
}

}  // namespace
}  // namespace test
