#include "kwb/http/recurrent_downloader.hpp"

#include <gmock/gmock.h>

#include <filesystem>

#include "standins/downloads/download_server.hpp"
#include "standins/downloads/packing.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace kwb::http {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class RecurrentDownload : public testing::Test, public PostDownloadProcessor {
protected:
    bool ProcessContent(std::string_view data) override {
        if (failuresLeft_-- > 0) throw std::runtime_error("out of luck");
        Note("content " + std::string(data));
        return true;
    }

    bool ProcessFile(CFile& file) override {
        const std::string data = file.ReadAll();
        Note("file " + data);
        return data != "damaged";
    }

    void ProcessNotDownloaded(int32_t status) override { Note("none " + std::to_string(status)); }

    void Note(std::string call) {
        monitor_.WithLock([&] { calls_.push_back(std::move(call)); });
    }

    std::vector<std::string> TakeCalls() {
        return monitor_.WithLock([this] { return std::exchange(calls_, {}); });
    }

    CMonitor monitor_;
    std::vector<std::string> calls_;
    int failuresLeft_ = 0;
    test::TempFolder folder_;
    test::TraceReader trace_;
    std::optional<standin::DownloadServer> server_{std::in_place};
    RecurrentDownloadOptions options_{
        .processor = this,
        .hostList = server_->Url("/item"),
        .persistentPath = folder_.Path("new/folder/item.dat"),
        .tempDirectory = folder_.Path(),
    };
};

TEST_F(RecurrentDownload, OffersEachNewCopyAndStartsFromTheLastOneWhenTheServerIsDown) {
    options_.hostList = server_->Url("/%s%n/%d/") + ", " + server_->Url("/");
    options_.pathSuffix = "item";
    options_.compressed = true;
    options_.scrambleKey = "  \x01";
    CStaticRecurrentDownloader downloader(options_);

    server_->Publish("/item", standin::Gzip("first"));
    EXPECT_TRUE(downloader.DownloadNow().succeeded);
    EXPECT_THAT(TakeCalls(), ElementsAre("content first", "file FIsST"));
    EXPECT_EQ(server_->Requests().size(), 6u);

    const DownloadResult unchanged = downloader.DownloadNow();
    EXPECT_TRUE(unchanged.succeeded);
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_THAT(TakeCalls(), ElementsAre("none 304"));
    EXPECT_THAT(folder_.Files(), ElementsAre("new/folder/item.dat"));

    server_.reset();
    CStaticRecurrentDownloader restarted(options_);
    EXPECT_TRUE(restarted.DownloadNow().succeeded);
    EXPECT_TRUE(restarted.DownloadNow().succeeded);
    EXPECT_THAT(TakeCalls(), ElementsAre("none 0", "file FIsST", "none 0"));
}

TEST_F(RecurrentDownload, FailsWithoutAUsablePersistentCopy) {
    EXPECT_FALSE(CStaticRecurrentDownloader(options_).DownloadNow().succeeded);
    EXPECT_THAT(trace_.Text(), HasSubstr("CStaticRecurrentDownloader::DownloadNow() - fopen failed"));

    folder_.Write("new/folder/item.dat", "damaged");
    EXPECT_FALSE(CStaticRecurrentDownloader(options_).DownloadNow().succeeded);

    folder_.Write("new/folder/item.dat", "sound");
    options_.persistentFallback = false;
    EXPECT_FALSE(CStaticRecurrentDownloader(options_).DownloadNow().succeeded);
    EXPECT_THAT(TakeCalls(), ElementsAre("none 404", "none 404", "file damaged", "none 404"));
}

TEST_F(RecurrentDownload, ACopyThatCouldNotBeSavedIsFetchedAgain) {
    server_->Publish("/item", "new");
    const std::string obstacle = folder_.Write("new", "a file where the folder should be");
    CStaticRecurrentDownloader downloader(options_);
    EXPECT_FALSE(downloader.DownloadNow().succeeded);
    EXPECT_THAT(trace_.Text(), HasSubstr("failed to save persistent information to file " + options_.persistentPath));

    std::remove(obstacle.c_str());
    EXPECT_TRUE(downloader.DownloadNow().succeeded);
    EXPECT_EQ(folder_.Read("new/folder/item.dat"), "new");
}

TEST_F(RecurrentDownload, EachDownloaderThatFollowsActivityRunsOnceForIt) {
    options_.followsActivity = true;
    CStaticRecurrentDownloader one(options_);
    CStaticRecurrentDownloader other(options_);
    for (const size_t requests : {2, 4}) {
        for (auto* downloader : {&one, &other, &one, &other}) downloader->DownloadNow();
        EXPECT_EQ(server_->Requests().size(), requests);
        EXPECT_TRUE(one.DownloadNow().succeeded);
        CStaticRecurrentDownloader::MarkAllActive();
    }
}

TEST_F(RecurrentDownload, TheThreadOutlivesAFailingProcessorAndLosesNoCopyToIt) {
    server_->Publish("/item", "new");
    failuresLeft_ = 2;
    options_.period = Milliseconds(1);
    CStaticRecurrentDownloader downloader(options_);
    downloader.Start();
    ASSERT_TRUE(trace_.WaitFor("not downloaded but initialized"));
    downloader.Stop();
    EXPECT_EQ(TakeCalls().at(0), "content new");
    EXPECT_THAT(trace_.Text(), HasSubstr("out of luck"));
}

TEST_F(RecurrentDownload, StopsDuringAStalledTransfer) {
    server_->AnswerOnce("/item", {.delay = standin::HttpResponse::kForever});
    CStaticRecurrentDownloader downloader(options_);
    downloader.Start();
    ASSERT_TRUE(test::Eventually([this] { return !server_->Requests().empty(); }));
    downloader.Stop();
    EXPECT_THAT(trace_.Text(), testing::Not(HasSubstr("Killing Thread")));
    EXPECT_THAT(TakeCalls(), testing::IsEmpty());
}

// A stored copy longer than any download, such as one grown sparse, counts as missing: none of it is read.
TEST(StoredCopy, LongerThanAnyDownloadIsNotRead) {
    struct Processor : PostDownloadProcessor {
        bool ProcessContent(std::string_view) override {
            ++offered;
            return true;
        }
        int offered = 0;
    } processor;
    const test::TempFolder folder;
    const standin::DownloadServer server;
    const std::string path = folder.Write("item.dat", "");
    std::filesystem::resize_file(path, (uint64_t{1} << 30) + 1);

    CStaticRecurrentDownloader downloader({.processor = &processor,
                                           .hostList = server.Url("/item"),
                                           .persistentPath = path,
                                           .tempDirectory = folder.Path()});
    EXPECT_FALSE(downloader.DownloadNow().succeeded);
    EXPECT_EQ(processor.offered, 0);
}

}  // namespace
}  // namespace kwb::http
