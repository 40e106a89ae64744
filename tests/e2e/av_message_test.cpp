#include "standins/center/messages.hpp"
#include "tests/e2e/support/async_call.hpp"
#include "tests/e2e/support/av_fixture.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"

namespace test {
namespace {

using standin::Op;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

using MessageScan = AVFixture;

std::string Carrying(const std::string& text, const std::string& subject = "hello") {
    return MailAbout(subject, {TextPart(text)});
}

std::string Detections(ZSDKClass* result) { return Describe(ScanResults(ZSDKClass_GetAVScanResultList(result))); }

TEST_F(MessageScan, InfectedMessageGivesItsDetectionsAndAThreatReport) {
    const Engine engine = Start(AVKeys(kReportAtOnce));
    const Class clean = Classify(engine, Carrying("harmless"));
    EXPECT_EQ(Detections(clean), "");
    EXPECT_THAT(RefId(clean), Not(HasSubstr("AV=")));

    const Class infected = Classify(engine, Carrying("<alpha>"));
    EXPECT_THAT(RefId(infected), EndsWith(",AV=1,fgs=0"));
    EXPECT_EQ(Detections(infected), kAlpha);
    EXPECT_EQ(Detections(infected), kAlpha) << "closing a borrowed list leaves it to the result";
    EXPECT_EQ(ZSDKClass_GetVirusThreatLevel(infected), ZSDK_VOD_UNKNOWN);
    EXPECT_EQ(Counter(engine, "AVTotalClassifyMessageRequests"), 2);
    EXPECT_EQ(Counter(engine, "AVTotalMessagesInfected"), 1);
    EXPECT_EQ(Counter(engine, "AVTotalMessagesThreats"), 1);

    ASSERT_EQ(center.Count(Op::ReportAVThreat), 1U);
    auto report = center.Requests(Op::ReportAVThreat)[0].fields;
    EXPECT_THAT(report["detections"], testing::StartsWith("0:Found,Trojan,Exact,Alpha,email.msg,"));
    EXPECT_EQ(report["query"], "0");
    EXPECT_EQ(report["subject"], center.Requests(Op::ClassifyMessage).back().fields["subject"]);
    EXPECT_NE(report["size"], "0");
}

TEST_F(MessageScan, DetectionsSetTheOutbreakLevelAndAreNamedInTheReferenceId) {
    const struct {
        std::string text;
        int32_t level;
        std::string refIdEnd;
    } cases[] = {
        {"harmless", ZSDK_VOD_UNKNOWN, ",fgs=0"},
        {"<beta>", ZSDK_VOD_HIGH, ",AV=1,vn=Adware.Beta,fgs=0"},
        {"<beta>\n--member a\n<alpha>\n--member b\n<beta>", ZSDK_VOD_VIRUS,
         ",AV=3,vn=Adware.Beta;Trojan.Alpha;Adware.Beta,fgs=2147483648"},
        {"<long>\n--member a\n<long>", ZSDK_VOD_HIGH, ",AV=2,vn=Packer." + std::string(52, 'L') + ";,fgs=0"},
    };
    const Engine engine = StartScanning("AV2VOD=1;AddAVNamesToRefID=1");
    WriteDefinitions(kThreats + std::string(52, 'L') + " 27 1 <long>\n");
    for (const auto& c : cases) {
        const Class result = Classify(engine, Carrying(c.text));
        EXPECT_EQ(ZSDKClass_GetVirusThreatLevel(result), c.level) << c.text;
        const std::string refId = RefId(result);
        EXPECT_THAT(refId, EndsWith(c.refIdEnd));
        EXPECT_EQ(refId.find("fgs="), refId.rfind("fgs="));
    }
}

TEST_F(MessageScan, SpamIsPassedOverOnlyWhenSoConfigured) {
    center.Service<standin::Messages>().SetOpinion({.spamClass = ZSDK_CLASS_CONFIRMED});
    const std::pair<const char*, const char*> cases[] = {
        {"RunAVIfSpam=1", kAlpha},
        {"RunAVIfSpam=0", ""},
        {"RunAVIfSpam=0;RunAVIfSpamClassifications=Bulk", kAlpha},
    };
    for (const auto& [keys, detections] : cases) {
        const Class result = Classify(Start(AVKeys(keys)), Carrying("<alpha>"));
        ASSERT_EQ(ZSDKClass_GetClass(result), ZSDK_CLASS_CONFIRMED);
        EXPECT_EQ(Detections(result), detections) << keys;
    }
}

TEST_F(MessageScan, MessageThatWasNotScannedKeepsItsClassAndHasNoList) {
    for (const char* keys : {"AV-Enabled=0", "AVLibPath=/nowhere.so;AV2VOD=1"}) {
        const Class result = Classify(Start(AVKeys(keys)), Carrying("<alpha>"));
        ASSERT_NE(result, nullptr) << keys;
        EXPECT_EQ(Detections(result), kScanFailed) << keys;
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, "Failed to get AV scan results"));
    }

    AsyncCall call;
    const Engine engine = StartScanning();
    const Mail mail(engine, Carrying("<alpha>"));
    ZSDKMain_ClassifyMessageAsync(engine, mail, 0, call);
    ASSERT_TRUE(call.Wait());
    ASSERT_EQ(call.finished, 1);
    EXPECT_EQ(Detections(Class(ZSDKAsyncContext_GetClass(call))), kScanFailed);
}

}  // namespace
}  // namespace test
