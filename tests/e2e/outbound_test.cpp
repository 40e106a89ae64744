#include <ctime>
#include <set>
#include <thread>

#include "standins/downloads/download_server.hpp"
#include "tests/e2e/support/async_call.hpp"
#include "tests/e2e/support/message_fixture.hpp"

namespace test {
namespace {

using standin::Feature;
using standin::Op;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

constexpr char kFromAnn[] = "From: Ann Example <Ann@example.org>\r\n";
constexpr char kUsualType[] = "multipart/form-data; boundary=XXXYYY";
constexpr uint32_t kAlwaysSuspected = 0x200;
constexpr uint32_t kNeverSuspected = 0x800;

std::string SenderOf(ZSDKClass* result) {
    const SenderId sender(ZSDKClass_GetSenderID(result));
    return sender ? ZSDKSenderID_GetSenderID(sender) : kNull;
}

// Suspected, messages, spam, bulk, confirmed, recipients, virus; and last the threshold bits.
std::vector<int32_t> CountsOf(ZSDKClass* result) {
    const SenderId sender(ZSDKClass_GetSenderID(result));
    if (!sender) return {};
    return {ZSDKSenderID_GetTotalSuspected(sender), ZSDKSenderID_GetTotalMessages(sender),
            ZSDKSenderID_GetTotalSpam(sender),      ZSDKSenderID_GetTotalBulk(sender),
            ZSDKSenderID_GetTotalConfirmed(sender), ZSDKSenderID_GetTotalRecipients(sender),
            ZSDKSenderID_GetTotalVirus(sender),     ZSDKSenderID_GetThreshold(sender)};
}

// The upload for a sender's first message.
std::string Form(const std::string& boundary, const std::string& refId, const std::string& sender, bool suspected,
                 const std::string& message) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"pakor\"; filename=\"pakor\"\r\n" +
           "Content-Type: text/plain\r\n\r\nX-ZYLO-RefID: " + refId + "\r\nX-ZYLO-SenderID: " + sender +
           "\r\nX-ZYLO-SenderID-TotalMessages: 1\r\nX-ZYLO-SenderID-TotalSuspected: " + (suspected ? "1" : "0") +
           "\r\nX-ZYLO-SenderID-TotalSpam: 0\r\nX-ZYLO-SenderID-Threshold: " + (suspected ? "2" : "0") + "\r\n" +
           message + "\r\n--" + boundary + "--";
}

class Outbound : public MessageFixture {
protected:
    Outbound() {
        CenterSends("X-OutboundSpam-Enabled", "1");
        CenterSends("X-Outbound-SampleURLs", collector.Url("/first") + "," + collector.Url("/second"));
    }

    // Every subject then gives one value that is no pattern, and one pattern of level 2.
    void CenterDefinesPatterns() {
        standin::CategorySettings categories;
        categories.subjectBody = {{"4-other", 0, 4, 12, {}, 0}, {"2-pattern", 0, 4, 12, {}, 0}};
        Login().SetCategories(categories);
    }

    standin::DownloadServer collector;
    const std::string lunch = kFromAnn + MailAbout("Lunch");
};

TEST_F(Outbound, OneSenderOnManyThreadsCrossesAThresholdOnce) {
    constexpr int kThreads = 6;
    constexpr int kMessages = 120;
    Known().SetOpinion({.flags = kAlwaysSuspected});
    const Engine engine = Start("OSTotalThreshold1=0;OSManualOutboundSamples=0;OSWindowSize=3600");
    ASSERT_EQ(ZSDKMain_Authenticate(engine), 0);
    const auto before = static_cast<int32_t>(std::time(nullptr));

    std::vector<Class> results(kMessages);
    {
        std::vector<std::jthread> threads;
        for (int first = 0; first < kThreads; ++first) {
            threads.emplace_back([&, first] {
                for (int i = first; i < kMessages; i += kThreads) results[i] = Classify(engine, lunch);
            });
        }
    }

    std::set<int32_t> totals;
    for (const Class& result : results) {
        const int32_t total = CountsOf(result).at(1);
        totals.insert(total);
        EXPECT_THAT(CountsOf(result), ElementsAre(total, total, 0, 0, 0, 0, 0, total == 1 ? 0x2 : 0));
        EXPECT_EQ(ZSDKClass_GetClass(result), ZSDK_CLASS_SUSPECTED);
    }
    EXPECT_EQ(totals.size(), kMessages);
    EXPECT_EQ(*totals.rbegin(), kMessages);

    const auto reports = center.Requests(Op::Report2Center);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].fields,
              (std::map<std::string, std::string>{
                  {"kind", "300"}, {"firstText", "Ann@example.org,2,1,1,0,0,0,0,0"}, {"secondText", "DUMMY"}}));

    const auto uploads = collector.Requests();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method + " " + uploads[0].target, "POST /first");
    EXPECT_EQ(uploads[0].Header("Content-Type"), kUsualType);
    EXPECT_THAT(RefId(results[0]), EndsWith(",cl=1,cld=1,fgs=512,sb=0"));
    EXPECT_EQ(uploads[0].body, Form("XXXYYY", RefId(results[0]), "Ann@example.org", true, lunch));
    for (const char* name : {"OutBoundTotalSuspectedThresholdCrossed", "OutBoundTotalSamplesSentCenter"}) {
        EXPECT_EQ(Counter(engine, name), 1) << name;
    }

    const SenderId sender(ZSDKClass_GetSenderID(results[0]));
    results.clear();
    EXPECT_STREQ(ZSDKSenderID_GetSenderID(sender), "Ann@example.org");
    EXPECT_GE(ZSDKSenderID_GetTimer(sender), before);
    EXPECT_LE(ZSDKSenderID_GetTimer(sender), std::time(nullptr) + 1);
}

TEST_F(Outbound, EachKindHasItsOwnCountAndThresholds) {
    Known().Set(Feature::Subject, "newsletter", {.spamClass = 3});
    Known().Set(Feature::Subject, "cheap pills", {.spamClass = 4});
    Known().SetAttachment("MZ payload", {.outbreakClass = 2});
    CenterSends("X-OSReportCountersEnabled", "0");
    const Engine engine = Start(
        "OSCounters=127;OSManualOutboundSamples=0;OSBulkThreshold3=1;OSSpamThreshold1=2;OSConfirmedThreshold2=2;"
        "OSRecipientsThreshold1=3;OSVirusThreshold2=1;OSTotalThreshold2=5");
    const std::pair<std::string, std::vector<int32_t>> messages[] = {
        {MailAbout("Newsletter"), {0, 1, 1, 1, 0, 0, 0, 0x1000}},
        {MailAbout("Cheap pills"), {0, 2, 2, 1, 1, 0, 0, 0x10}},
        {"To: a@x.org, b@x.org\r\nCc: c@x.org\r\n" + MailAbout("Cheap pills"), {0, 3, 3, 1, 2, 3, 0, 0x14000}},
        {MailAbout("Invoice", {FilePart("invoice.exe", "MZ payload")}), {0, 4, 3, 1, 2, 3, 1, 0x100000}},
        {MailAbout("Lunch"), {0, 5, 3, 1, 2, 3, 1, 0x100}},
    };
    for (const auto& [mail, counts] : messages) EXPECT_EQ(CountsOf(Classify(engine, kFromAnn + mail)), counts) << mail;
    EXPECT_EQ(center.Count(Op::Report2Center), 0u);
    EXPECT_TRUE(collector.Requests().empty());
}

TEST_F(Outbound, TheSenderIsWhatTheConfigurationSelects) {
    const std::string mail =
        "Received: from a ([198.51.100.1])\r\nReceived: from b ([198.51.100.2])\r\n"
        "Received: from c ([203.0.113.9])\r\nX-User: id=42 (paid)\r\nReply-To: <<\r\n" +
        lunch;
    const struct {
        const char* keys;
        const char* hostsId;
        const char* sender;
    } cases[] = {
        {"", "", "Ann@example.org"},
        {"", "account 7", "account 7"},
        {"OSHeaderName=x-user;OSHeaderformat=0", "", "id=42 (paid)"},
        {"OSHeaderName=Reply-To", "", kNull},
        {"OSHeaderName=X-Absent", "", kNull},
        {"OSHeaderName=received;IP_ignore_list=198.51.100.2:255.255.255.255", "", "203.0.113.9"},
        {"OSHeaderName=received;IP_ignore_list=0.0.0.0:0.0.0.0", "", kNull},
        {"OSRegex=@(.*)", "", "example.org"},
        {"OSRegex=@(.*)", "account 7", "account 7"},
        {"OSRegex=[0-9]+", "account 7", "account 7"},
        {"OSPatternsCacheMaxEntries=0", "account 7", kNull},
    };
    for (const auto& c : cases) {
        const Engine engine = Start(c.keys);
        const Mail message(engine, mail);
        ZSDKMessage_SetSenderID(message, c.hostsId);
        EXPECT_EQ(SenderOf(Class(ZSDKMain_ClassifyMessage(engine, message, 0))), c.sender) << c.keys;
    }

    Login().Unset("X-OutboundSpam-Enabled");
    EXPECT_EQ(SenderOf(Classify(Start(), mail)), kNull);
}

TEST_F(Outbound, AMessageThatRecursAsOftenAsTheCenterSaysIsSuspected) {
    CenterDefinesPatterns();
    CenterSends("X-OutboundSpam-LocalRPDThreshold", "6");
    const Engine engine = Start();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ZSDKClass_GetClass(Classify(engine, lunch)), ZSDK_CLASS_UNKNOWN);

    const Class anonymous = Classify(engine, MailAbout("Lunch"));
    EXPECT_EQ(ZSDKClass_GetClass(anonymous), ZSDK_CLASS_SUSPECTED);
    EXPECT_THAT(RefId(anonymous), EndsWith("fgs=0,sb=2"));
    const Class tracked = Classify(engine, lunch);
    EXPECT_THAT(RefId(tracked), EndsWith("cl=1,cld=1,fgs=0,sb=2,sb=2"));
    EXPECT_THAT(CountsOf(tracked), ElementsAre(1, 6, 0, 0, 0, 0, 0, 0x2));
    EXPECT_EQ(ZSDKClass_GetClass(Classify(engine, MailAbout("Dinner"))), ZSDK_CLASS_UNKNOWN);

    EXPECT_EQ(Counter(engine, "VornTotalSuspected"), 2);
    EXPECT_EQ(Counter(engine, "OutBoundPatternsCacheSize"), 2);
    EXPECT_TRUE(collector.Requests().empty());
}

TEST_F(Outbound, RecurrenceCanBeOverruled) {
    CenterDefinesPatterns();
    const struct {
        const char* keys;
        const char* disabled;
        uint32_t flags;
        int32_t spamClass;
    } cases[] = {
        {"OSPatternsThreshold=1", "0", 0, ZSDK_CLASS_SUSPECTED},
        {"OSPatternsThreshold=1", "1", 0, ZSDK_CLASS_UNKNOWN},
        {"OSPatternsThreshold=1", "0", kNeverSuspected | kAlwaysSuspected, ZSDK_CLASS_UNKNOWN},
        {"OSPatternsThreshold=1;OSCounters=6", "0", 0, ZSDK_CLASS_UNKNOWN},
    };
    for (const auto& c : cases) {
        CenterSends("X-OutboundSpam-DisableLocalRPD", c.disabled);
        Known().SetOpinion({.flags = c.flags});
        EXPECT_EQ(ZSDKClass_GetClass(Classify(Start(c.keys), lunch)), c.spamClass) << &c - cases;
    }
}

TEST_F(Outbound, AFailedReportCostsNeitherTheResultNorTheSample) {
    Known().SetOpinion({.flags = kAlwaysSuspected});
    center.Script({.op = Op::Report2Center, .httpStatus = 404});
    const AsyncCall call;
    const Engine engine = Start("OSManualOutboundSamples=0;AsyncThreads=1");
    Mail mail(engine, lunch);
    ZSDKMain_ClassifyMessageAsync(engine, mail, 0, call);
    mail.Close();
    ASSERT_TRUE(call.Wait());
    EXPECT_EQ(call.finished, 1);
    EXPECT_THAT(collector.Requests().at(0).body, HasSubstr(lunch));

    EXPECT_THAT(CountsOf(Classify(engine, lunch)), ElementsAre(2, 2, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(center.Count(Op::Report2Center), 1u);
}

TEST_F(Outbound, TheHostsSampleIsCutAndGoesToTheFirstAddressThatTakesIt) {
    const Engine engine = Start();
    const std::string bytes = lunch + std::string(100000, '.');
    const Mail mail(engine, bytes);
    const Class result(ZSDKMain_ClassifyMessage(engine, mail, 0));
    collector.AnswerOnce("/first", {.status = 503});
    ZSDKMain_SendOutboundSample(engine, mail, result);
    EXPECT_TRUE(collector.Requests("/second").at(0).body ==
                Form("XXXYYY", RefId(result), "Ann@example.org", false, bytes.substr(0, 61440)));

    // Without a sender, and without a stream.
    ZSDKMain_SendOutboundSample(engine, mail, Classify(engine, MailAbout("Lunch")));
    ZSDKMessage_SetStream(mail, nullptr);
    ZSDKMain_SendOutboundSample(engine, mail, result);
    EXPECT_EQ(ZSDKException_GetType(), 0);
    EXPECT_EQ(collector.Requests().size(), 2u);
    EXPECT_EQ(Counter(engine, "OutBoundTotalSamplesSentCenter"), 3);
}

TEST_F(Outbound, AHostileMessageCannotForgePartsOrLinesOfItsSample) {
    const Engine engine = Start();
    const std::string bytes = lunch + "\r\n--XXXYYY\r\nContent-Disposition: form-data; name=\"forged\"\r\n\r\n";
    const Mail mail(engine, bytes, 7);
    ZSDKMessage_SetSenderID(mail, "ann\r\nX-Forged: 1");
    const Class result(ZSDKMain_ClassifyMessage(engine, mail, 0));
    ZSDKMain_SendOutboundSample(engine, mail, result);

    const standin::HttpRequest upload = collector.Requests().at(0);
    const std::string type = upload.Header("Content-Type");
    const std::string boundary = type.substr(type.find('=') + 1);
    EXPECT_THAT(bytes, Not(HasSubstr(boundary)));
    EXPECT_EQ(upload.body, Form(boundary, RefId(result), "annX-Forged: 1", false, bytes));
}

}  // namespace
}  // namespace test
