#include <sys/stat.h>

#include "tests/e2e/support/av_fixture.hpp"
#include "tests/support/full_disk.hpp"

namespace test {
namespace {

using standin::Op;
using testing::IsEmpty;

using ObjectScan = AVFixture;

std::string ScanFile(ZSDKMain* engine, const std::string& path) {
    return Describe(ScanResults(ZSDKMain_ClassifyObject(engine, nullptr, path.c_str())));
}

testing::AssertionResult HasNoResults() {
    return FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, "Failed to get AV scan results");
}

TEST_F(ObjectScan, InstallsTheDefinitionsAndFindsAMarkerByPathAndByStream) {
    const Engine engine = Start(AVKeys());
    const TempFolder uploads;
    const std::string content = std::string(20000, 'x') + "<alpha>";

    EXPECT_EQ(ScanFile(engine, uploads.Write("infected", content)), kAlpha);
    EXPECT_EQ(Scan(engine, content), kAlpha);
    EXPECT_EQ(Scan(engine, ""), "");
    EXPECT_EQ(Scan(engine, "<alpha> <beta>"), kBeta) << "the last detection in an object wins";
    EXPECT_EQ(Scan(engine, "box\n--member a\n<beta>\n--member b\n<alpha>"), std::string(kBeta) + kAlpha);

    EXPECT_EQ(Counter(engine, "AVTotalClassifyObjectRequests"), 5);
    EXPECT_EQ(Counter(engine, "AVTotalItemsScannedInObjects"), 7);
    EXPECT_EQ(Counter(engine, "AVTotalObjectsInfected"), 4);
    EXPECT_EQ(Counter(engine, "AVTotalObjectsThreats"), 6);
    EXPECT_EQ(Counter(engine, "AVTotalClassifyObjectErrors"), 0);
    EXPECT_THAT(folder.Files(), IsEmpty());
}

TEST_F(ObjectScan, ListOutlivesTheEngineAndEndsAtItsCount) {
    Engine engine = StartScanning();
    const ScanResults list(ZSDKMain_ClassifyObject(engine, MemoryStream("<alpha>"), nullptr));
    engine.Reset();

    EXPECT_EQ(Describe(list), kAlpha);
    EXPECT_EQ(Describe(list), kAlpha) << "closing a detection leaves it to the list";
    EXPECT_EQ(ZSDKAVScanResultList_GetAt(list, 1), nullptr);
    EXPECT_EQ(ZSDKAVScanResultList_GetAt(list, -1), nullptr);
    EXPECT_EQ(ZSDKAVScanResultList_Close(nullptr), 0);
    EXPECT_EQ(ZSDKAVScanResult_Close(nullptr), 0);
}

TEST_F(ObjectScan, FaultOfTheLibraryNeverMakesAnInfectedObjectClean) {
    const struct {
        const char* fault;
        const char* outcome;
    } cases[] = {
        {"fail-scan", kScanFailed},   {"throw", kScanFailed},
        {"no-end", kScanFailed},      {"fail-get 15", kScanFailed},
        {"fail-get 17", kScanFailed}, {"fail-get 5", kScanFailed},
        {"fail-get 16", "/6/24/0;"},  {"fail-get 8\n!fail-get 20\n!fail-get 21", kAlpha},
    };
    const Engine engine = StartScanning();
    for (const auto& c : cases) {
        WriteDefinitions(std::string(kThreats) + '!' + c.fault);
        EXPECT_EQ(Scan(engine, "<alpha>"), c.outcome) << c.fault;
        EXPECT_EQ(bool{HasNoResults()}, c.outcome == kScanFailed) << c.fault;
    }
    EXPECT_EQ(Counter(engine, "AVTotalClassifyObjectErrors"), 6);
}

TEST_F(ObjectScan, FailsForWhatCannotBeReadInFull) {
    const Engine engine = StartScanning();
    ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    for (const std::string& path : {folder.Path("missing"), folder.Path(), folder.Path("pipe")}) {
        EXPECT_EQ(ScanFile(engine, path), kScanFailed) << path;
        EXPECT_TRUE(HasNoResults());
    }

    const MemoryStream broken("<alpha>");
    ZSDKStream_SetReadCallback(broken, [](void*, void*, int32_t, int32_t* count) { return *count = -1; });
    EXPECT_EQ(ZSDKMain_ClassifyObject(engine, broken, "upload.bin"), nullptr);

    const FullDisk fullDisk(10000);
    EXPECT_EQ(Scan(engine, std::string(20000, 'x') + "<alpha>"), kScanFailed);
    EXPECT_TRUE(HasNoResults());
}

TEST_F(ObjectScan, ReportsThreatsToTheCenterALineEach) {
    const Engine engine = StartScanning();
    WriteDefinitions("Alpha 24 1 abc\nOdd 99 7 message digest\n");
    Scan(engine, "abc\n--member two\rlines\nmessage digest");

    ASSERT_TRUE(center.WaitFor(Op::ReportAVThreat));
    const auto reports = center.Requests(Op::ReportAVThreat);
    ASSERT_EQ(reports.size(), 1U) << "the clean object is not reported";
    EXPECT_EQ(reports[0].fields.at("description"), "");
    EXPECT_EQ(reports[0].fields.at("detections"),
              "0:Found,Trojan,Exact,Alpha,upload.bin,900150983CD24FB0D6963F7D28E17F72\n"
              "1:Found,,,Odd,two linesupload.bin,F96B697D7CB7938D525A2F31AAF161D0");
}

TEST_F(ObjectScan, VerdictStandsWhenTheReportFailsOrIsSwitchedOff) {
    center.Script({.op = Op::ReportAVThreat, .status = 516});
    EXPECT_EQ(Scan(Start(AVKeys(kReportAtOnce)), "<alpha>"), kAlpha);
    EXPECT_EQ(Scan(Start(AVKeys(kReportAtOnce + ";LogVirusTransactions=0")), "<alpha>"), kAlpha);
    EXPECT_EQ(center.Count(Op::ReportAVThreat), 1U);
}

}  // namespace
}  // namespace test
