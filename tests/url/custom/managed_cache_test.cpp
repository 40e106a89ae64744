#include "url/custom/managed_cache.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

#include "standins/common/gzip.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/url/custom/sides.hpp"
#include "tests/url/records.hpp"
#include "url/custom/list_editor.hpp"
#include "url/key/tld_provider.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kEpoch[] = "Thu, 01 Jan 1970 00:00:00 GMT";

class ManagedCache : public testing::Test {
protected:
    void Start(const std::string& keys = "") {
        const auto settings = CSettings::Create(
            keys + "ServerAddress=center.invalid;CustomCategories-Enabled=1;TempDir=" + folder.Path() +
            ";CustomCategoriesUrl=" + server.Url("/cc/index"));
        cache.emplace(settings, sides, stats);
    }

    std::string LocalKeys(const std::string& index) const {
        return "LocalCustomCategories-Enabled=1;LocalCustomCategories-DefinitionFileUri=/unused;"
               "LocalCustomCategories-Uri=" +
               index + ";";
    }

    void PublishList(const std::string& name, const std::string& lines) {
        server.Publish("/cc/" + name, standin::Gzip(lines));
    }

    void Update(const std::string& index) {
        server.Publish("/cc/index", index);
        cache->UpdateNow();
    }

    std::string AskedSince(const std::string& name) const {
        return server.Requests("/cc/" + name).back().Header("If-Modified-Since");
    }

    Categories Of(const char* url) const {
        return cache->Lookup(url, *CWebSecTldServiceProvider::Instance().GetService());
    }

    test::TempFolder folder;
    standin::DownloadServer server;
    test::TwoSides sides;
    CStatsCollector stats;
    std::optional<CWebSecCustomManagedCache> cache;
};

TEST_F(ManagedCache, AppliesExpressionDeltasWhileOtherThreadsLookUp) {
    Start();
    PublishList("c_snapshot_1", "# comment\r\n\r\nbad line\r\nieh\t^e\t2001\r\nies\te.com/com\t2001");
    std::string index = "c_snapshot_1\r\n";
    Update(index);
    // A rebuild would need it.
    std::filesystem::resize_file(folder.Path("drav_ccpd/c_snapshot_1"), 0);

    std::vector<std::jthread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) ASSERT_EQ(Of("e.com").size(), 1U);
        });
    }
    for (CategoryId delta = 1; delta <= 8; ++delta) {
        const std::string from = std::to_string(2000 + delta), to = std::to_string(2001 + delta);
        const std::string name = "c_delta_1_" + std::to_string(delta);
        PublishList(name,
                    "ieh\t^e\t" + to + "\ndeh\t^e\t" + from + "\nies\te.com/com\t" + to + "\ndes\te.com/com\t" + from);
        index.insert(0, name + "\n");
        Update(index);
        EXPECT_THAT(Of("e.com"), ElementsAre(2001 + delta));
    }
}

TEST_F(ManagedCache, RebuildsWhenAKnownListChangesOrLeavesTheIndex) {
    for (const char* mode : {"DELTA", "SNAPSHOT"}) {
        SCOPED_TRACE(mode);
        Start(std::string("CustomCategoriesUrlFilesMode=") + mode + ";");
        PublishList("c_snapshot_1", "i\te.com\t2001");
        PublishList("c_delta_1_1", "i\te.com\t2002");
        PublishList("c_delta_1_2", "i\te.com\t2003");
        Update("c_snapshot_1\nc_delta_1_1\nc_delta_1_2");
        EXPECT_THAT(Of("e.com"), ElementsAre(2001, 2002, 2003));

        const auto unchanged = cache->GetMap();
        cache->UpdateNow();
        EXPECT_EQ(cache->GetMap().Get(), unchanged.Get());

        PublishList("c_delta_1_1", "i\te.com\t2004");
        cache->UpdateNow();
        EXPECT_THAT(Of("e.com"), ElementsAre(2001, 2003, 2004));

        Update("c_snapshot_1\nc_delta_1_1");
        EXPECT_THAT(Of("e.com"), ElementsAre(2001, 2004));
        EXPECT_THAT(folder.Files(), ElementsAre("drav_ccpd/c_delta_1_1", "drav_ccpd/c_snapshot_1",
                                                "drav_ccpd/sys_wide_cc.idx", "dravik_custom_cat.index"));
    }
}

TEST_F(ManagedCache, AnIndexThatCannotBeFollowedChangesNothing) {
    Start("CustomCategoriesUrlFilesMode=SNAPSHOT;CustomCategoriesDebugCacheDumpFileName=dump;");
    PublishList("old", "i\te.com\t2001");
    PublishList("new", "i\te.com\t2002");
    PublishList("sys_wide_cc.idx", "1:/etc/passwd\n");
    Update("old");
    const auto files = folder.Files();

    for (const char* index : {"new\nmissing", "new\nsys_wide_cc.idx", "new\n..", "..\\new"}) {
        Update(index);
        EXPECT_THAT(Of("e.com"), ElementsAre(2001)) << index;
        EXPECT_EQ(folder.Files(), files) << index;
    }
    EXPECT_THAT(folder.Read("drav_ccpd/dump"), HasSubstr("e.com\t2001,\n"));
}

TEST_F(ManagedCache, AFullRefreshAsksForEverythingOnceAndLosesNothing) {
    Start("CustomCategoriesFullRefreshIntervalMins=10;");
    PublishList("c_snapshot_1", "i\te.com\t2001");
    Update("c_snapshot_1");

    kwb::Clock::Advance(11min);
    server.AnswerOnce("/cc/c_snapshot_1", {.status = 503});
    cache->UpdateNow();
    EXPECT_EQ(AskedSince("c_snapshot_1"), kEpoch);
    cache->UpdateNow();
    EXPECT_NE(AskedSince("c_snapshot_1"), kEpoch);

    Start();
    EXPECT_THAT(Of("e.com"), ElementsAre(2001));
}

TEST_F(ManagedCache, KeepsAnUndatedListAcrossARestart) {
    Start();
    server.AnswerOnce("/cc/c_snapshot_1", {.body = standin::Gzip("i\te.com\t2001")});
    Update("c_snapshot_1");
    Start();
    EXPECT_THAT(Of("e.com"), ElementsAre(2001));
}

TEST_F(ManagedCache, FetchesAgainWhatWasDamagedOnDisk) {
    PublishList("c_snapshot_1", "i\te.com\t2001");
    const std::function<void()> damages[] = {
        [&] { std::filesystem::remove(folder.Path("drav_ccpd/c_snapshot_1")); },
        [&] { folder.Write("drav_ccpd/sys_wide_cc.idx", folder.Read("drav_ccpd/sys_wide_cc.idx") + "0:x\n"); },
    };
    Start();
    Update("c_snapshot_1");
    for (const auto& damage : damages) {
        damage();
        Start();
        EXPECT_THAT(Of("e.com"), ElementsAre());
        cache->UpdateNow();
        EXPECT_THAT(Of("e.com"), ElementsAre(2001));
    }
}

TEST_F(ManagedCache, LeavesALinkedFolderAlone) {
    const test::TempFolder victim;
    victim.Write("precious", "");
    std::filesystem::create_directory_symlink(victim.Path(), folder.Path("drav_ccpd"));
    Start("CustomCategoriesDebugCacheDumpFileName=dump;");
    PublishList("c_snapshot_1", "i\te.com\t2001");
    Update("c_snapshot_1");
    EXPECT_THAT(Of("e.com"), ElementsAre());
    EXPECT_THAT(victim.Files(), ElementsAre("precious"));
}

TEST_F(ManagedCache, ReloadsLocalListsBesideTheSystemWideOnes) {
    server.Publish("/local/index", "# mine\r\n" + server.Url("/local/list") + "\r\n");
    server.Publish("/local/list", "i\te.com\t1\r\n");
    Start(LocalKeys(server.Url("/local/index")));
    PublishList("c_snapshot_1", "i\te.com\t2001");
    Update("c_snapshot_1");
    EXPECT_THAT(Of("e.com"), ElementsAre(1, 2001));

    server.Publish("/local/list", "i\te.com\t2");
    cache->ReloadLocalCache();
    EXPECT_THAT(Of("e.com"), ElementsAre(2, 2001));

    // Out of reach during a rebuild, and back without a change.
    server.AnswerOnce("/local/list", {.status = 503});
    PublishList("c_snapshot_1", "i\te.com\t2002");
    cache->UpdateNow();
    cache->UpdateNow();
    EXPECT_THAT(Of("e.com"), ElementsAre(2, 2002));

    server.Withdraw("/cc/index");
    server.Publish("/local/list", "i\te.com\t3");
    cache->UpdateNow();
    EXPECT_THAT(Of("e.com"), ElementsAre(3, 2002));
}

TEST_F(ManagedCache, NamesALocalChangeAheadOfAChangedSnapshot) {
    server.Publish("/local/index", server.Url("/local/list"));
    server.Publish("/local/list", "i\te.com\t1");
    Start(LocalKeys(server.Url("/local/index")));
    PublishList("c_snapshot_1", "i\te.com\t2001");
    Update("c_snapshot_1");

    test::TraceReader trace;
    server.Publish("/local/list", "i\te.com\t2");
    PublishList("c_snapshot_1", "i\te.com\t2002");
    cache->UpdateNow();
    EXPECT_THAT(Of("e.com"), ElementsAre(2, 2002));
    ASSERT_TRUE(trace.WaitFor("Refreshing the whole custom category cache."));
    EXPECT_THAT(trace.Text(), HasSubstr("Local files changed."));
    EXPECT_THAT(trace.Text(), testing::Not(HasSubstr("snapshot changed")));
}

TEST_F(ManagedCache, AMissingLocalListRebuildsNothingUntilALocalFileIsNewer) {
    const std::string list = folder.Write("local/list", "i\te.com\t1\n");
    Start(LocalKeys(folder.Write("local/index", list + "\n" + folder.Path("local/missing") + "\n")));
    PublishList("c_snapshot_1", "i\te.com\t2001");
    Update("c_snapshot_1");
    EXPECT_THAT(Of("e.com"), ElementsAre(1, 2001));

    const auto installed = cache->GetMap();
    test::TraceReader trace;
    cache->UpdateNow();
    cache->ReloadLocalCache();
    EXPECT_EQ(cache->GetMap().Get(), installed.Get());
    ASSERT_TRUE(trace.WaitFor("Cleaning persistent cache"));
    EXPECT_THAT(trace.Text(), HasSubstr("No update for custom category was found."));

    folder.Write("local/list", "i\te.com\t2\n");
    std::filesystem::last_write_time(list, std::filesystem::last_write_time(list) + 1h);
    cache->ReloadLocalCache();
    EXPECT_THAT(Of("e.com"), ElementsAre(2, 2001));
}

TEST_F(ManagedCache, AnIndexThatNamesNoListKeepsTheSavedIndex) {
    Start();
    PublishList("c_snapshot_1", "i\te.com\t2001");
    Update("c_snapshot_1");
    const std::string saved = folder.Read("drav_ccpd/sys_wide_cc.idx");
    ASSERT_THAT(saved, HasSubstr("c_snapshot_1"));

    Update("# nothing yet\n");
    EXPECT_EQ(folder.Read("drav_ccpd/sys_wide_cc.idx"), saved);
}

// Lines of `count` host expressions of this category, each compiled to about 60 KB and of its own, and then a URL line
// that shows whether the list was read to its end.
std::string ListOfCopiedExpressions(size_t count, const std::string& category) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
        list += "ieh\t" + test::CopiedPattern() + category + "x" + std::to_string(i) + "\t" + category + "\n";
    }
    return list + "i\te.com\t" + category + "\n";
}

// A list whose expressions take more than a list may spend is read no further, and what it said before stays: a
// system-wide list stays known and is not asked for in full again, and the local lists after a local one are still
// read. The host's log hears of each once, however often the lists are loaded again.
TEST_F(ManagedCache, ReadsNoFurtherAListWhoseExpressionsTakeTooMuchCompiled) {
    const uint64_t each = CPCRERuleAct({.pattern = test::CopiedPattern() + "1x0", .values = {1}}).GetMemorySize();
    const size_t count = ListEditor::kMaxListExpressionBytes / (each - ListEditor::kListExpressionBytesPerExpression);
    const test::HostLog log;
    const std::string list = folder.Write("local/list", ListOfCopiedExpressions(count + 10, "1"));
    const std::string after = folder.Write("local/after", "i\tf.com\t2\n");
    Start(LocalKeys(folder.Write("local/index", list + "\n" + after)) + "CustomCategoriesUrlFilesMode=SNAPSHOT;");
    PublishList("c_snapshot_1", ListOfCopiedExpressions(count + 10, "2001"));
    Update("c_snapshot_1");
    EXPECT_EQ(Of("e.com"), Categories());
    EXPECT_EQ(Of("f.com"), Categories({2}));
    EXPECT_THAT(cache->CheckLocalLists("", sides), HasSubstr("local/list] is read no further"));

    // A later local change rebuilds everything from the copies.
    std::filesystem::last_write_time(after, std::filesystem::last_write_time(after) + 10s);
    cache->ReloadLocalCache();
    cache->UpdateNow();
    EXPECT_NE(AskedSince("c_snapshot_1"), kEpoch);
    EXPECT_EQ(Of("f.com"), Categories({2}));
    EXPECT_EQ(log.CountOf("c_snapshot_1 is read no further"), 1U);
    EXPECT_EQ(log.CountOf("local/list is read no further"), 1U);
}

// An expression that compiles to more than a pattern may take is refused, and the other lines of its list stay. The
// host's log hears of each list that held such once, however often it is read again.
TEST_F(ManagedCache, TellsTheHostOnceOfEachListWithExpressionsRefusedForTheirSize) {
    std::string huge = "(*UTF)(*UCP)(?i)";
    for (int i = 0; i < 3000; ++i) huge += "\\w+?";  // 1.16 MB compiled
    const test::HostLog log;
    const std::string list = folder.Write("local/list", "ieh\t" + huge + "\t1\ni\te.com\t1\nieh\t" + huge + "y\t1\n");
    Start(LocalKeys(folder.Write("local/index", list + "\n")) + "CustomCategoriesUrlFilesMode=SNAPSHOT;");
    PublishList("c_snapshot_1", "ieh\t" + huge + "\t2001\ni\tf.com\t2001\n");
    Update("c_snapshot_1");
    EXPECT_EQ(Of("e.com"), Categories({1}));
    EXPECT_EQ(Of("f.com"), Categories({2001}));
    EXPECT_THAT(cache->CheckLocalLists("", sides), HasSubstr("compiles to more than 1048576 bytes"));

    std::filesystem::last_write_time(list, std::filesystem::last_write_time(list) + 10s);
    cache->ReloadLocalCache();
    cache->UpdateNow();
    EXPECT_EQ(Of("e.com"), Categories({1}));
    EXPECT_EQ(log.CountOf("c_snapshot_1 holds 1 expressions that compile to more than 1048576 bytes: they are refused"),
              1U);
    EXPECT_EQ(log.CountOf("local/list holds 2 expressions that compile to more than 1048576 bytes: they are refused"),
              1U);
}

TEST_F(ManagedCache, LosesNoChangeWhenTwoThreadsInstallMaps) {
    constexpr CategoryId kRounds = 10;
    server.Publish("/local/index", server.Url("/local/list"));
    Start(LocalKeys(server.Url("/local/index")));

    std::jthread local([&] {
        for (CategoryId id = 1; id <= kRounds; ++id) {
            server.Publish("/local/list", "i\te.com\t" + std::to_string(id));
            cache->ReloadLocalCache();
        }
    });
    std::string index;
    for (CategoryId delta = 1; delta <= kRounds; ++delta) {
        const std::string name = "c_delta_1_" + std::to_string(delta);
        PublishList(name, "i\tf.com\t" + std::to_string(2000 + delta));
        Update(index += name + "\n");
    }
    local.join();
    EXPECT_THAT(Of("e.com"), ElementsAre(kRounds));
    EXPECT_EQ(Of("f.com").size(), kRounds);
}

}  // namespace
}  // namespace VORNSDK
