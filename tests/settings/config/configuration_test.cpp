#include "settings/config/configuration.hpp"

#include <gmock/gmock.h>

#include "kwb/io/file_system.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "kwb/text/pcre.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

Configuration With(const std::string& keys) { return Configuration::Parse("ServerAddress=h;" + keys); }

// Pairs what a configuration text must give with the code that reads it back.
struct NumberCase {
    const char* keys;
    int64_t (*read)(const Configuration&);
    int64_t expected;
};

#define READ(member) [](const Configuration& config) { return static_cast<int64_t>(config.member); }

TEST(Configuration, EveryNumericKeyHasItsDefaultAndReachesItsMember) {
    const NumberCase defaults[] = {
        {"Port", READ(connection.port), 80},
        {"ConnectTimeout", READ(connection.timeouts.connectMs), 10000},
        {"SendTimeout", READ(connection.timeouts.sendMs), 5000},
        {"ReceiveTimeout", READ(connection.timeouts.receiveMs), 10000},
        {"RequestTimeout", READ(connection.timeouts.requestMs), 20000},
        {"ConnectRetries", READ(connection.timeouts.connectTries), 1},
        {"RequestRetries", READ(connection.requestRetries), 3},
        {"ProtocolRetries", READ(connection.protocolRetries), 5},
        {"ProxyPort", READ(connection.proxy.port), 80},
        {"AsyncThreads", READ(transport.asyncThreads), 1},
        {"AsyncConcurrentConnections", READ(transport.asyncConcurrentConnections), 100},
        {"AsyncQueueSizeLimit", READ(transport.asyncQueueSizeLimit), 500},
        {"HttpConnPoolIdleTime", READ(transport.httpConnPoolIdleTimeMs), 3000},
        {"NetworkConcurrency", READ(transport.networkConcurrency), 0},
        {"ValidateConnectionInterval", READ(broker.validateConnectionInterval.count()), 60},
        {"BestCenterTestRetries", READ(broker.bestCenterTestRetries), 3},
        {"PingHistoryWinSize", READ(broker.pingHistoryWinSize), 1},
        {"PingSwapThreshold", READ(broker.pingSwapThreshold), 50},
        {"ProactivePatternsQueryModeClassMask", READ(classification.proactivePatternsQueryModeClassMask), 16},
        {"CpuConcurrency", READ(classification.cpuConcurrency), 0},
        {"MaxExtIPs", READ(classification.maxExtIPs), 10},
        {"ClassCacheMaxEntries", READ(cache.classEntries), 10000},
        {"VodCacheMaxEntries", READ(cache.vodEntries), 10000},
        {"MaxZipRecursiveDepth", READ(archive.maxZipRecursiveDepth), 30},
        {"MaxZipIn", READ(archive.maxZipIn), 500},
        {"ImageInMemoryProcThreshold", READ(image.inMemoryThresholdKb), 100},
        {"OSCacheMaxEntries", READ(outbound.cacheMaxEntries), 0},
        {"OSCounters", READ(outbound.counters), 7},
        {"OSWindows", READ(outbound.windows), 5},
        {"OSWindowSize", READ(outbound.windowSize), 60},
        {"OSHeaderformat", READ(outbound.headerFormat), 1},
        {"OSResampleInterval", READ(outbound.resampleInterval), 600},
        {"OSSuspectedThreshold1", READ(outbound.suspectedThresholds[0]), 1},
        {"OSSpamThreshold1", READ(outbound.spamThresholds[0]), 5},
        {"OSTotalThreshold1", READ(outbound.totalThresholds[0]), 100},
        {"OSBulkThreshold2", READ(outbound.bulkThresholds[1]), 0},
        {"OSConfirmedThreshold2", READ(outbound.confirmedThresholds[1]), 0},
        {"OSVirusThreshold3", READ(outbound.virusThresholds[2]), 0},
        {"OSRecipientsThreshold3", READ(outbound.recipientsThresholds[2]), 0},
        {"OSPatternsCacheMaxEntries", READ(outbound.patternsCacheMaxEntries), 1000000},
        {"OSPatternsWindows", READ(outbound.patternsWindows), 0},
        {"OSPatternsWindowSize", READ(outbound.patternsWindowSize), 0},
        {"OSPatternsThreshold", READ(outbound.patternsThreshold), 0},
        {"WebSecCacheMaxEntries", READ(webSec.cache.maxEntries), 143360},
        {"WebSecCachePopSize", READ(webSec.cache.popSize), 1},
        {"WebSecMaxThreads", READ(webSec.maxThreads), 1},
        {"WebSecInitialThreads", READ(webSec.initialThreads), 1},
        {"WebSecQueueSize", READ(webSec.queueSize), 40000},
        {"CustomCategoriesCacheMaxEntries", READ(webSec.custom.cacheMaxEntries), 10000},
        {"CustomCategories-MaxSubDomainSegments", READ(webSec.custom.maxSubDomainSegments), 5},
        {"CustomCategories-MaxSubPathSegments", READ(webSec.custom.maxSubPathSegments), 5},
        {"AVMemoryLimitation", READ(av.memoryLimitation), 0},
    };
    const Configuration plain = With("");
    for (const NumberCase& c : defaults) {
        EXPECT_EQ(c.read(plain), c.expected) << c.keys;
        EXPECT_EQ(c.read(With(c.keys + std::string("=0x4D"))), 77) << c.keys;
    }
}

TEST(Configuration, EverySwitchHasItsDefaultAndCanBeTurnedOver) {
    const NumberCase defaults[] = {
        {"PersistentSession", READ(connection.persistentSession), false},
        {"Trace", READ(connection.trace), false},
        {"BackgroundConnection", READ(broker.backgroundConnection), true},
        {"BestCenterPing", READ(broker.bestCenterPing), false},
        {"AntiSpamEnabled", READ(classification.antiSpamEnabled), true},
        {"VodEnabled", READ(classification.vodEnabled), true},
        {"Vod2SpamEnabled", READ(classification.vod2SpamEnabled), false},
        {"ValidBulkEnabled", READ(classification.validBulkEnabled), false},
        {"BlockByLocal", READ(classification.blockByLocal), true},
        {"ShortCircuitEnabled", READ(classification.shortCircuitEnabled), false},
        {"ManualCaching", READ(cache.manualCaching), false},
        {"BackgroundSynchronizedPatterns", READ(rules.backgroundSynchronizedPatterns), true},
        {"StatServerDisabled", READ(statServer.disabled), true},
        {"OSManualOutboundSamples", READ(outbound.manualOutboundSamples), true},
        {"WebSecDomainOnly", READ(webSec.domainOnly), false},
        {"WebSecParserMode", READ(webSec.parserMode), false},
        {"WebSecValidateHost", READ(webSec.validateHost), false},
        {"UseLibIDN", READ(webSec.useLibIdn), false},
        {"AVWaitForUpdatedDefFiles", READ(av.waitForUpdatedDefFiles), false},
        {"AVDefFilesBackupEnabled", READ(av.defFilesBackupEnabled), true},
    };
    const Configuration plain = With("");
    for (const NumberCase& c : defaults) {
        EXPECT_EQ(c.read(plain), c.expected) << c.keys;
        EXPECT_NE(c.read(With(c.keys + std::string(c.expected ? "=0" : "=1"))), c.expected) << c.keys;
    }
}

TEST(Configuration, ValuesAreClampedAndAdjustEachOther) {
    const NumberCase cases[] = {
        {"Port=0", READ(connection.port), 80},
        {"Port=abc", READ(connection.port), 80},
        {"MaxZipIn=0", READ(archive.maxZipIn), 0},
        {"MaxZipIn=-1", READ(archive.maxZipIn), 4294967295},
        {"ValidateConnectionInterval=0", READ(broker.validateConnectionInterval.count()), 1},
        {"OSCounters=128", READ(outbound.counters), 7},
        {"OSCounters=129", READ(outbound.counters), 129},
        {"", READ(classification.blockByLocalClass), 3},
        {"BlockByLocalResponse=CONFIRMED", READ(classification.blockByLocalClass), 4},
        {"CustomCategoriesInheritanceMode=2", READ(webSec.custom.inheritanceMode), 2},
        {"CustomCategoriesInheritanceMode=3", READ(webSec.custom.inheritanceMode), 1},
        {"AVScanMode=High", READ(av.scanMode), 1},
        {"AVScanMode=high", READ(av.scanMode), 4},

        {"ProxyAuth=ntlm;ProxyAccess=yes", READ(connection.proxy.mode), 1},
        {"ProxyAuth=Basic;ProxyAccess=1", READ(connection.proxy.mode), 2},
        {"ProxyAccess=1", READ(connection.proxy.mode), 3},
        {"ProxyAuth=ntlm", READ(connection.proxy.mode), 4},

        {"WebSecMaxThreads=50", READ(transport.httpConnPoolSize), 1005},
        {"WebSecMaxThreads=50;HttpConnPoolSize=10", READ(transport.httpConnPoolSize), 55},
        {"HttpConnPoolSize=0", READ(transport.httpConnPoolSize), 0},
        {"HttpConnPoolSize=-5", READ(transport.httpConnPoolSize), 4294967295},
        {"ProxyAccess=1", READ(transport.httpConnPoolSize), 0},
        {"ProxyAccess=1;ForceHttpConnPool=1", READ(transport.httpConnPoolSize), 1005},

        {"WebSecZeroLatencyMode=2;AsyncThreads=4", READ(transport.asyncThreads), 0},
        {"WebSecZeroLatencyMode=7;AsyncThreads=-3", READ(transport.asyncThreads), 1},
        {"UseLibcurl=0", READ(transport.useLibcurl), true},
        {"UseLibcurl=0;WebSecZeroLatencyMode=0", READ(transport.useLibcurl), false},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(c.read(With(c.keys)), c.expected) << c.keys;
}

TEST(Configuration, TextsHaveTheirDefaults) {
    const Configuration config = With("URI=;AVDefPath=;RuleFileKey=;StatServerDisabled=no");
    const std::string temp = kwb::PrivateFolderPath();
    EXPECT_EQ(config.connection.uri, "/Marrowgate/Marrowgate.dll?DoNewRequest");
    EXPECT_EQ(config.folders.temp, temp);
    EXPECT_EQ(config.statServer.port, temp + "dravik_stats");
    EXPECT_EQ(config.outbound.headerName, "from");
    EXPECT_EQ(config.av.libPath, "zqeng000.so");
    EXPECT_EQ(config.av.defPath, "./");
    EXPECT_EQ(config.instanceId, "0");
    EXPECT_EQ(config.secrets.ruleFileKey.size(), 13U);
    EXPECT_THAT(config.secrets.signatureAccessTags, ElementsAre("gorb-sevumaly", "voza-radedizo"));
}

TEST(Configuration, ListsAndPatternsAreTakenApart) {
    const Configuration config = With(
        "Message-ID=b , a\\,c,b;QVIPRepRBL_Tags=A=1  (B/x)=2.5 A=3;RunAVIfSpamClassifications=Suspect,Bulk, "
        "NonSpam,none;"
        "InstanceId=ABCDEFGHIJKL;OSRegex=id=(\\d+);SignatureAccessTags=mine,;AVDefPath=/defs");
    EXPECT_THAT(config.classification.messageIds, ElementsAre("a,c", "b"));
    EXPECT_THAT(config.ipReputation.tagScores, ElementsAre(Pair("(B/x)", 2.5F), Pair("A", 1.0F)));
    EXPECT_THAT(config.av.runAVIfSpamClassifications.value(), ElementsAre(2, 3));
    EXPECT_EQ(config.instanceId, "ABCDEFGHIJ");
    EXPECT_EQ(config.outbound.regex->MatchAt("x id=42").Group(1), "42");
    EXPECT_THAT(config.secrets.signatureAccessTags, ElementsAre("mine"));
    EXPECT_EQ(config.av.defPath, "/defs/");
    EXPECT_THAT(With("QVIPRepRBLEnabled=0;QVIPRepRBL_Tags=A=1").ipReputation.tagScores, IsEmpty());
}

// The pattern is the operator's own, so it is refused only where PCRE2 refuses it: here one that takes 1.27 MB
// compiled, more than a rule's pattern may.
TEST(Configuration, OSRegexIsNeverRefusedForItsSize) {
    std::string pattern = "(*UTF)(*UCP)(\\w+)";
    for (int i = 0; i < 2000; ++i) pattern += "\\w+?\\W*?(?:x)";
    const Configuration config = With("OSRegex=" + pattern);
    ASSERT_TRUE(config.outbound.regex);
    EXPECT_GT(config.outbound.regex->CompiledSize(), kwb::CPCRE::kMaxCompiledSize);
    EXPECT_EQ(With("OSRegex=^(?:[^,]*,){0,500}\\s*(\\S+)").outbound.regex->MatchAt("a,b, c d").Group(1), "c");
}

TEST(Configuration, TheUrlCacheIsSizedFromMemoryUnlessEntriesAreGiven) {
    const struct {
        const char* keys;
        uint32_t entries, memory, popSize;
    } cases[] = {
        {"", 143360, 16916480, 1},
        {"WebSecCacheMaxMemory=-7", 143360, 16916480, 1},
        {"WebSecCacheMaxMemory=5", 4778, 563904, 1},
        {"WebSecCacheMaxMemory=0", 0, 0, 0},
        {"WebSecCacheMaxMemory=60000", 14316557, 1689353823, 1},
        {"WebSecCacheMaxEntries=20001;WebSecCacheMaxMemory=5", 20001, 0, 1001},
        {"WebSecCacheMaxEntries=-1", 4294967295, 0, 214748365},
    };
    for (const auto& c : cases) {
        const WebSecCacheConfig cache = With(c.keys).webSec.cache;
        EXPECT_EQ(std::tie(cache.maxEntries, cache.maxMemory, cache.popSize), std::tie(c.entries, c.memory, c.popSize))
            << c.keys;
    }
}

TEST(Configuration, LocalCustomCategoriesNeedBothLocationsAndASoundRange) {
    const std::string on = "LocalCustomCategories-Enabled=1;LocalCustomCategories-Uri=u;";
    test::TraceReader trace;
    EXPECT_TRUE(With(on + "LocalCustomCategories-DefinitionFileUri=d").webSec.localCustom.enabled);
    EXPECT_FALSE(With(on).webSec.localCustom.enabled);
    EXPECT_TRUE(trace.WaitFor("No category definition file configured. Disabling Local Custom Categories feature."));

    const auto range = [&](const std::string& text) {
        const auto local = With(on + "LocalCustomCategoriesRange=" + text).webSec.localCustom;
        return std::pair(local.firstCategory, local.lastCategory);
    };
    EXPECT_THAT(range("100-200"), Pair(100, 200));
    for (const char* bad : {"200-100", "7-7", "5", "1-2-3", "-5-10", "5-99999999999"}) {
        EXPECT_THAT(range(bad), Pair(1, 1000)) << bad;
    }
}

TEST(Configuration, IgnoredNetworksNeedAMask) {
    const struct {
        const char* list;
        uint32_t address;
        bool ignored;
    } cases[] = {
        {"", 0x0A000001, false},
        {"10.0.0.0:255.0.0.0,192.168.1.7:255.255.255.255", 0x0AFFFFFF, true},
        {"10.0.0.0:255.0.0.0,192.168.1.7:255.255.255.255", 0xC0A80107, true},
        {"10.0.0.0:255.0.0.0,192.168.1.7:255.255.255.255", 0xC0A80108, false},
        {"10.1.2.3", 0x08080808, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(With(std::string("IP_ignore_list=") + c.list).ipIgnoreList.Contains(c.address), c.ignored) << c.list;
    }
}

TEST(Configuration, FoldersEndWithASlashAndTheProbeLeavesNothingOfItsOwn) {
    const test::TempFolder root;
    root.Write("zip/drav_test.tmp", "stale");
    const FolderConfig folders =
        With("TempDir=" + root.Path() + ";ZipTempDir=" + root.Path("zip") + ";ImageTempDir=").folders;
    EXPECT_EQ(folders.zipTemp, root.Path("zip/"));
    EXPECT_EQ(folders.imageTemp, root.Path());
    EXPECT_EQ(folders.customRules, root.Path("customRules/"));
    EXPECT_TRUE(kwb::IsDirectory(folders.customRules));
    EXPECT_THAT(root.Files(), testing::ElementsAre("zip/drav_test.tmp"));
    EXPECT_EQ(root.Read("zip/drav_test.tmp"), "stale");
    EXPECT_EQ(With("CustomRulesFilePath=").folders.customRules, "");

    const std::string backslashed = root.Path("zip") + "\\";
    const Configuration config =
        With("TempDir=" + backslashed + ";CustomRulesFilePath=" + backslashed + ";AVDefPath=" + backslashed);
    for (const std::string& folder : {config.folders.temp, config.folders.customRules, config.av.defPath}) {
        EXPECT_EQ(folder, root.Path("zip/"));
    }
}

TEST(Configuration, ABadTextGivesItsFirstError) {
    const auto inaccessible = [](const std::string& key) {
        return "Could not access temporary directory /dev/null/x/, please check the access rights or change the "
               "location using " +
               key + "=<Directory> in the Connection String";
    };
    const std::pair<std::string, std::string> cases[] = {
        {"", "ServerAddress not specified or invalid"},
        {"ProxyAuth=Digest;ServerAddress=", "ServerAddress not specified or invalid"},
        {"ServerAddress=h;TempDir=;ProxyAuth=Digest", "Invalid proxy authentication"},
        {"ServerAddress=h;OSRegex=(;TempDir=",
         "Invalid temprorary directory, please check the access rights to you default temp directory or change the "
         "location using TempDir=<Directory> in the Connection String"},
        {"ServerAddress=h;TempDir=/dev/null/x", inaccessible("TempDir")},
        {"ServerAddress=h;ZipTempDir=/dev/null/x", inaccessible("ZipTempDir")},
        {"ServerAddress=h;ImageTempDir=/dev/null/x/", inaccessible("ImageTempDir")},
        {"ServerAddress=h;OSRegex=(", "CPCRE:CPCRE(sPattern, nOptions):Compilation failed  - PCRE2 error number: 114"},
    };
    for (const auto& [text, message] : cases) {
        try {
            Configuration::Parse(text);
            ADD_FAILURE() << text;
        } catch (const CGeneralError& error) {
            EXPECT_EQ(error.Code(), 2);
            EXPECT_EQ(error.Text(), message);
        }
    }
}

TEST(Configuration, TheClientInformationCarriesTheTextWithoutCommas) {
    EXPECT_EQ(Configuration::Parse("ServerAddress=h,x;Port=1").clientInformation,
              "SDK_VERSION=8.02.0000.10:SDK_PLATFORM=debian:LOCAL_SETTINGS=ServerAddress=h x;Port=1");
    EXPECT_THAT(With("ProxyPassword=p;ClientInfo=a,b").clientInformation,
                testing::EndsWith("=ServerAddress=h;ProxyPassword=*****;ClientInfo=a b:a,b"));
    EXPECT_THAT(With("AV-UpdateURL=http://a:81;ClientInfo=me@b").clientInformation,
                testing::EndsWith("AV-UpdateURL=http://a:81;ClientInfo=me@b:me@b"));
    EXPECT_THAT(With("ClientInfo=").clientInformation, testing::EndsWith("ClientInfo=:"));
}

TEST(Configuration, NoSecretIsTracedOrSentHoweverItIsWritten) {
    test::TraceReader trace;
    for (const char* keys : {
             "ProxyPassword=HUSH",
             "CustomCategoriesUrl=http://me:HUSH@lists/index;AV-UpdateURL=\"http://a:81,http://me:HUSH;HUSH@b\"",
             " proxypassword : HUSH ;Port=1",
             "ProxyPassword=\"HUSH;HUSH\";Port=1",
             "ProxyPassword=HUSH\"HUSH;HUSH",
             "ProxyPassword=HUSH;ProxyPassword=HUSH",
             "StaticContentKey=HUSH;RuleFileKey=HUSH;EvalRuleFileKey=HUSH;SignatureAccessTags=HUSH,HUSH",
             "\nProxyPassword=HUSH;\"RuleFileKey\"=HUSH;\"EvalRuleFileKey=HUSH\"",
             "ClientInfo=\"left open;ProxyPassword=\"HUSH;HUSH\"",
             "A=\"x;ProxyPassword=y\";ProxyPassword=\"HUSH;HUSH\"",
         }) {
        EXPECT_THAT(With(keys).clientInformation, Not(HasSubstr("HUSH"))) << keys;
    }
    EXPECT_EQ(With("ProxyPassword=\"HUSH;2\";Port=9").connection.proxy.password, "HUSH;2");
    ASSERT_TRUE(trace.WaitFor("CSettings::Init() - Connection string:\nServerAddress=h;ProxyPassword=*****;Port=9"));
    EXPECT_THAT(trace.Text(), Not(HasSubstr("HUSH")));
}

}  // namespace
}  // namespace VORNSDK
