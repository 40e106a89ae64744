#include "settings/ext/ext_settings.hpp"

#include <gmock/gmock.h>

#include "tests/support/trace_reader.hpp"
#include "wire/protocol_stream.hpp"

namespace VORNSDK {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::Pair;

#define READ(member) [](const CExtSettings& settings) { return static_cast<double>(settings.member); }

TEST(ExtSettings, AKeyReplacesItsDefault) {
    const struct {
        const char* text;
        double (*read)(const CExtSettings&);
        double without;
        double with;
    } cases[] = {
        {"X-ShortSyncInterval: 2", READ(service.shortSyncInterval.count()), 5, 2},
        {"X-LongSyncInterval: soon", READ(service.longSyncInterval.count()), 60, 1},
        {"X-Backoff-Enabled: 2", READ(service.backoffEnabled), 0, 1},
        {"X-ReportCountersEnabled: true", READ(service.reportCountersEnabled), 1, 0},
        {"X-RuleSetMask: 010", READ(rules.ruleSetMask), 0, 10},
        {"X-FixedRuleSetMask: 3", READ(rules.fixedRuleSetMask), 0, 3},
        {"X-CompoundRuleSetMask: 3", READ(rules.compoundRuleSetMask), 0, 3},
        {"X-EvalRuleSetMask: 3", READ(rules.evalRuleSetMask), 0, 3},
        {"x-maxscanfetch: 1000\r\nX-MaxScanFetch: 7", READ(rules.maxScanFetch), 51200, 1000},
        {"X-MaxScanFixRule_0: 0", READ(rules.maxScanFixRule0), 51200, 0},
        {"X-MaxScanFixRule_4: 9", READ(rules.maxScanFixRule4), 51200, 9},
        {"X-NDR2-MsgId-Enabled: 1", READ(ndr.msgIdEnabled), 0, 1},
        {"X-OutboundSpam-DisableLocalRPD: 1", READ(outbound.disableLocalRpd), 0, 1},
        {"X-OutboundSpam-LocalRPDThreshold: 9", READ(outbound.localRpdThreshold), 4, 9},
        {"X-OSReportCountersEnabled: 0", READ(outbound.reportCountersEnabled), 1, 0},
        {"X-WebSec-Enabled: 1", READ(webSec.enabled), 0, 1},
        {"X-WebSec-Pending-TTL: 30", READ(webSec.pendingTtlSeconds), 0, 30},
        {"X-WebSec-SendRawUrl: 0", READ(webSec.sendRawUrl), 1, 0},
        {"X-WebSec-FPValuesReClassifyEnabled: 0", READ(webSec.fpValuesReClassifyEnabled), 1, 0},
        {"X-WebSec-DomainOnly: 1", READ(webSec.domainOnly), 0, 1},
        {"X-WebSec-VendorId: 0", READ(webSec.vendorId), 1, 0},
        {"X-WebSec-PrivateIPCat: 65537", READ(webSec.privateIpCategory), 174, 1},
        {"X-URLFReplKitRefreshIntervalMins: 0", READ(webSec.replKitRefreshInterval.count()), 1440, 1},
        {"X-LimitCategoriesAmount: 0", READ(webSec.limitCategoriesAmount), 1, 1},
        {"X-IMG-MaxFrames: 9", READ(image.maxFrames), 4, 9},
        {"X-IMG-Y-ALG: MaxFps=5", READ(image.moments.maxFingerprints), 3, 5},
        {"X-IMG-PREP-MODE: 0", READ(image.bilateralPipeline), 1, 0},
        {"X-IMG-PREP-MODE: 3", READ(image.bilateralPipeline), 1, 1},
        {"X-IMG-PREP-MODE: 2", READ(image.edgePipeline), 0, 1},
        {"X-IMG-PREP-MODE: 3", READ(image.edgePipeline), 0, 0},
    };
    const CExtSettings defaults = CExtSettings::Parse("");
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(defaults), c.without) << c.text;
        EXPECT_EQ(c.read(CExtSettings::Parse(c.text)), c.with) << c.text;
    }
}

TEST(ExtSettings, SomeKeysCountOnlyBesideTheirSwitch) {
    const struct {
        std::string gate;
        std::string key;
        double (*read)(const CExtSettings&);
        double closed;
        double open;
    } cases[] = {
        {"X-ReportCountersEnabled", "X-ReportCountersIntervalMin: 3", READ(service.reportCountersInterval.count()), 20,
         3},
        {"X-NDR2-Enabled", "X-NDR2-TrueClassID: 3", READ(ndr.trueClass), 1, 2},
        {"X-NDR2-Enabled", "X-NDR2-TrueClassID: 3", READ(ndr.falseClass), 3, 3},
        {"X-NDR2-Enabled", "X-NDR2-FalseClassID: 6", READ(ndr.falseClass), 3, 1},
        {"X-NDR2-Enabled", "X-NDR2-FalseClassID: -2147483648", READ(ndr.falseClass), 3, 1},
        {"X-NDR2-Enabled", "X-NDR2-Prefix: ab", READ(ndr.prefix.size()), 0, 2},
        {"X-IsNDRClassID-Enabled", "X-IsNDRClassID: 5", READ(ndr.isNdrClass), 1, 4},
        {"X-OutboundSpam-Enabled", "X-Outbound-SampleURLs: u", READ(outbound.sampleUrls.size()), 0, 1},
        {"X-ReportFullURL", "X-FullURLDisassemblies: 1,2", READ(analysis.fullUrlDisassemblies.size()), 0, 2},
        {"X-QVIPRepRBLEnabled", "X-QVIPRepRBL_Tags: A=1", READ(ipReputation.tagScores.size()), 0, 1},
        {"X-FreeMailConfig-Enabled", "X-FreemailConfigURLs: u", READ(rules.freemailConfigUrls.starts_with('u')), 0, 1},
        {"X-WebSec-MozillaTLDEnabled", "X-WebSec-MozillaURLList: u", READ(webSec.tldListUrls.size()), 0, 1},
        {"X-WebSec-GlobalFamilyEnabled", "X-WebSec-GlobalFamilyPost: u", READ(webSec.globalFamilySuffix.size()), 0, 1},
        {"X-CustomCategories-Enabled", "X-CustomCategoriesUrl: u", READ(webSec.custom.url.size()), 0, 1},
        {"X-CustomCategories-Enabled", "X-CustomCategoriesReplKitUrl: u", READ(webSec.custom.replKitUrl.size()), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(CExtSettings::Parse(c.key)), c.closed) << c.key;
        EXPECT_EQ(c.read(CExtSettings::Parse(c.gate + ": 1\r\n" + c.key)), c.open) << c.key;
    }
}

TEST(ExtSettings, AReplyChangesWhatItDoesNotMention) {
    const CExtSettings before;
    EXPECT_TRUE(before.ipReputation.rblEnabled);
    EXPECT_THAT(before.image.moments.records, IsEmpty());
    EXPECT_THAT(before.image.stretches, IsEmpty());

    const CExtSettings after = CExtSettings::Parse("");
    EXPECT_FALSE(after.ipReputation.rblEnabled);
    EXPECT_THAT(after.image.moments.records,
                ElementsAre(FieldsAre(2, 10, 100), FieldsAre(3, 15, 100), FieldsAre(4, 15, 100), FieldsAre(5, 20, 100),
                            FieldsAre(6, 20, 100)));
    EXPECT_THAT(after.image.stretches, ElementsAre(FieldsAre(1, 3, 3, 0, 300, 5, 5, 3, 2, 20)));
}

TEST(ExtSettings, ListsAreTakenApart) {
    const CExtSettings settings = CExtSettings::Parse(
        "X-OutboundSpam-Enabled: 1\r\n"
        "X-Outbound-SampleURLs: up%d/%s%n , a%20b\r\n"
        "X-QVIPRepRBLEnabled: 1\r\n"
        "X-QVIPRepRBL_Tags: A=1 A=2  B=-0.5\r\n"
        "X-IPV6SenderIP-Masks: 48, 64x\r\n"
        "X-MailPrefix:\r\n"
        "X-SDF-Domains: b.example ,\r\n a.example\r\n"
        "X-CONTENT-TYPES: image/gif=jpg, image/gif= gif\r\n"
        "X-WebSec-Disassembles: 1,-2,3\r\n"
        "X-WebSec-Map: 12=100\\,101, 33000=5,,12=7,13=\r\n");
    EXPECT_THAT(settings.outbound.sampleUrls,
                ElementsAre("up0/%s%n", "up1/%s%n", "up2/%s%n", "up3/%s%n", "up4/%s%n", "a%20b"));
    EXPECT_THAT(settings.ipReputation.tagScores, ElementsAre(Pair(" B", -0.5F), Pair("A", 1.0F)));
    EXPECT_THAT(settings.analysis.ipv6SenderIpMasks, ElementsAre(48, 64));
    EXPECT_EQ(settings.analysis.mailPrefix, "");
    EXPECT_FALSE(settings.analysis.replyToPrefix);
    EXPECT_THAT(settings.analysis.sdfDomains, ElementsAre("a.example", "b.example"));
    EXPECT_THAT(settings.analysis.contentTypes, ElementsAre(Pair("image/gif", "gif")));
    EXPECT_THAT(settings.webSec.disassemblies, ElementsAre(FieldsAre(1, -2), FieldsAre(3, 0)));
    EXPECT_THAT(settings.webSec.categoryMap, ElementsAre(Pair(12, ElementsAre(100, 101, 7))));
}

TEST(ExtSettings, ImageParametersReplaceOnlyWhatTheyName) {
    const ImageParameters image = CExtSettings::Parse(
                                      "X-IMG-MIME: Big_W=200,Small_H=40, Big_H=1,BigImages_nMax=2\n"
                                      "X-IMG-PREP: CropLeft=0,WinHeight=9\n"
                                      "X-IMG-BILAT-PREP: SigmaY=3,D_High=0.75\n"
                                      "X-IMG-E-ALG: Denom=8,MinTxtLines=1\n"
                                      "X-IMG-IS-TEXT: RatioThreshold=.5\n"
                                      "X-IMG-Y-NEWMOMENTS: 2,3,4,5,0,7,8,9,10,11,12\n"
                                      "X-IMG-D-INT: ID=7,Skip=50\n"
                                      "X-IMG-D-INT: ID=8,Denom=4\n")
                                      .image;
    EXPECT_THAT(image.selection, FieldsAre(200, 66, 89, 40, 267, 99, 4, 2));
    EXPECT_THAT(image.window, FieldsAre(10, 10, 0, 10, 600, 9));
    EXPECT_THAT(image.bilateral, FieldsAre(16, 3, 40, 0.04, 0.75));
    EXPECT_THAT(image.textLines, FieldsAre(7, 4, 12, 1, 3, 2, 8));
    EXPECT_THAT(image.textTest, FieldsAre(10000, 0.5));
    EXPECT_THAT(image.moments.records, ElementsAre(FieldsAre(2, 3, 4), FieldsAre(8, 9, 10)));
    EXPECT_THAT(image.stretches,
                ElementsAre(FieldsAre(7, 3, 3, 0, 50, 5, 5, 3, 2, 20), FieldsAre(8, 3, 3, 0, 50, 5, 5, 3, 2, 4)));
}

TEST(ExtSettings, ThreatLevelsGoByClassKindGroupAndSize) {
    const CVodThreatLevels levels = CExtSettings::Parse(
                                        "X-ROW-GOOD: 01230000111199\n"
                                        "X-ROW-BULK: 2222333\n"
                                        "X-ROW-CONF: 3\n"
                                        "X-MSIZE-GOOD: 9,9,9,100,9,9,9,9,9,9,9,9,500,500\n"
                                        "X-EXT-SET-G1: exe, scr\n"
                                        "X-EXT-SET-G3: EXE\n")
                                        .threatLevels;
    const std::pair<ThreatQuery, int32_t> cases[] = {
        {{.size = 100, .group = 4}, 3},
        {{.size = 101, .group = 4}, 0},
        {{.group = 4, .spamClass = 2, .detectionKind = 7}, 3},
        {{.group = 1, .detectionKind = 2}, 1},
        {{.group = 3, .spamClass = 3, .detectionKind = 1}, 3},
        {{.group = 4, .spamClass = 3, .detectionKind = 1}, 0},
        {{.size = 1, .group = 1, .spamClass = 3}, 0},
        {{.group = 1, .spamClass = 4}, 3},
        {{.size = 9999, .group = 1, .detectionKind = 3}, 4},
        {{.group = 0, .detectionKind = 3}, 0},
        {{.group = 5}, 0},
        {{.group = -1}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(levels.GetThreatLevel(c.first), c.second) << "case " << &c - cases;
    EXPECT_EQ(levels.GetExtensionGroup("exe"), 3);
    EXPECT_EQ(levels.GetExtensionGroup("Scr"), 1);
    EXPECT_EQ(levels.GetExtensionGroup("txt"), 0);
}

TEST(ExtSettings, ThePasswordOfAUrlIsKeptButNotTraced) {
    test::TraceReader trace;
    CProtocolStream stream;
    CExtSettings::Parse("X-A: http://a:81\nX-B: me@b\nX-AV-UpdateURL: http://me:HUSH@c/\n").Write(stream);
    EXPECT_EQ(CExtSettings::Read(stream).av.updateUrl, "http://me:HUSH@c/");
    ASSERT_TRUE(trace.WaitFor("Read() - ExtSettings:\nX-A: http://a:81\nX-B: me@b\nX-AV-UpdateURL: http://me:****@c/"));
    EXPECT_THAT(trace.Text(), Not(testing::HasSubstr("HUSH")));
}

TEST(ExtSettings, DoubtfulValuesAreReportedToTheHost) {
    test::TraceReader diagnostics(test::Writer::ThisProgram, kwb::kDiagChannelName);
    CExtSettings::Parse("X-AV-FullUpdateIntervalMin: 59\nX-CustomCategories-Enabled: 1\nX-CustomCategoriesUrl: u\n");
    EXPECT_TRUE(diagnostics.WaitFor("X-AV-UpdateURLIntervalMin(60) is greater then X-AV-FullUpdateIntervalMin(59)"));
    EXPECT_TRUE(
        diagnostics.WaitFor("Invalid value [] for X-CustomCategoriesUrlFilesMode, using default value [DELTA]"));
}

}  // namespace
}  // namespace VORNSDK
