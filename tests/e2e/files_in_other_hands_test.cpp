#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <thread>

#include "standins/center/messages.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/av_fixture.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/mail_builder.hpp"
#include "tests/support/picture.hpp"

// Backups, restores, operators' scripts and full disks write the engine's files in place, while it scans.
namespace test {
namespace {

namespace fs = std::filesystem;

constexpr int kScanningThreads = 8;
constexpr int kScansPerThread = 25;
// One fingerprint of the picture, worked out by a separate program.
constexpr char kPageValue[] = "51UV2rnnJiE42/PEAUE6nA==";

// Counts the scans that have ended, for whoever waits for the next one.
class ScanCount {
public:
    void Add() {
        {
            const std::lock_guard lock(mutex_);
            ++count_;
        }
        ended_.notify_all();
    }

    // Returns at once when `stop` is requested.
    void WaitForNext(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        const int seen = count_;
        ended_.wait(lock, stop, [&] { return count_ != seen; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any ended_;
    int count_ = 0;
};

// The plain files in the folders, each with the bytes it held.
std::vector<std::pair<fs::path, std::string>> ReadFilesIn(const std::vector<std::string>& folders) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const std::string& folder : folders) {
        std::error_code unreadable;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, unreadable)) {
            std::error_code gone;
            if (!entry.is_regular_file(gone)) continue;
            const uintmax_t size = fs::file_size(entry.path(), gone);
            if (gone) continue;
            std::string bytes(size, '\0');
            if (std::FILE* file = std::fopen(entry.path().c_str(), "rb")) {
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
                std::fclose(file);
                files.emplace_back(entry.path(), std::move(bytes));
            }
        }
    }
    return files;
}

// As `cp` does over an existing file: cuts everything in the folders short, lets a scan end meanwhile, and writes
// the same bytes back in place. Files that went meanwhile are not made again.
void CutAndRewrite(std::stop_token stop, const std::vector<std::string>& folders, ScanCount& scans) {
    while (!stop.stop_requested()) {
        const auto files = ReadFilesIn(folders);
        for (const auto& [path, bytes] : files) {
            std::error_code ignored;
            fs::resize_file(path, 0, ignored);
        }
        scans.WaitForNext(stop);
        for (const auto& [path, bytes] : files) {
            if (std::FILE* file = std::fopen(path.c_str(), "r+b")) {
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
            }
        }
    }
}

class FilesInOtherHands;

// What lies in the engine's folders while it scans, and a scan that reads it.
struct FileKind {
    const char* name;
    // Readies the Center and gives the engine's keys.
    std::string (FilesInOtherHands::*prepare)();
    std::string (FilesInOtherHands::*scan)(ZSDKMain* engine) const;
    const char* expected;
};

void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }

class FilesInOtherHands : public AVFixture, public testing::WithParamInterface<FileKind> {
public:
    std::string PublishScannerRules() {
        center.Service<standin::RuleSets>().Publish(standin::RuleSets::Family::Scanner, "k1",
                                                    standin::ScannerSet("v1", 1, {{"qz", "S1,1,0,0,1.5"}}));
        return "LocalViewEnabled=1";
    }
    std::string RulesHitByAnOffer(ZSDKMain* engine) const {
        const Class result = Classify(engine, "Subject: offer\r\n\r\nqz cheap pills\r\n");
        return result ? Take(ZSDKClass_GetRules(result)) : kNull;
    }

    std::string ListEntriesOfZips() {
        CenterSends("X-EXT-SET-G2", "exe,zipnr");
        return "";
    }
    std::string EntriesListed(ZSDKMain* engine) const {
        static const std::string mail =
            MailAbout("zip", {FilePart("pack.zip", standin::MakeZip({{"run.exe", std::string(200'000, 'r'), false}}))});
        const std::string signature = SignatureOf(engine, Mail(engine, mail));
        if (signature.find("zipnr") != signature.npos) return "zipnr";
        return signature.find("x-name: open=run.exe,") != signature.npos ? "run.exe" : signature;
    }

    std::string ScanForViruses() { return AVKeys(); }
    std::string VirusesFound(ZSDKMain* engine) const { return Scan(engine, std::string(100'000, 'x') + "<alpha>"); }

    std::string KnowImages() {
        CenterSends("X-ImageQueryMode", "1");
        center.Service<standin::Messages>().Set(standin::Feature::Image, kPageValue,
                                                {.spamClass = ZSDK_CLASS_CONFIRMED});
        return "ImageInMemoryProcThreshold=1";
    }
    std::string ClassOfAnImage(ZSDKMain* engine) const {
        static const std::string mail =
            MailAbout("offer", {FilePart("offer.png", EncodePng(TextPicture(320, 240)), "image/png")});
        const Class result = Classify(engine, mail);
        return result ? "class " + std::to_string(ZSDKClass_GetClass(result)) : kNull;
    }

protected:
    const TempFolder zips;
    const TempFolder images;
};

const FileKind kFileKinds[] = {
    {"ScannerDataFile", &FilesInOtherHands::PublishScannerRules, &FilesInOtherHands::RulesHitByAnOffer, "S1,"},
    {"ZipSpool", &FilesInOtherHands::ListEntriesOfZips, &FilesInOtherHands::EntriesListed, "run.exe"},
    {"VirusScanSpill", &FilesInOtherHands::ScanForViruses, &FilesInOtherHands::VirusesFound, "Alpha/6/24/1;"},
    {"ImageSpill", &FilesInOtherHands::KnowImages, &FilesInOtherHands::ClassOfAnImage, "class 4"},
};

TEST_P(FilesInOtherHands, ScanOnWhileTheirFilesAreCutAndRewritten) {
    const FileKind& kind = GetParam();
    const std::string keys = (this->*kind.prepare)();
    const Engine engine =
        Start(keys + (keys.empty() ? "" : ";") + "ZipTempDir=" + zips.Path() + ";ImageTempDir=" + images.Path());
    ZSDKMain_SynchronizePatterns(engine);
    ASSERT_EQ((this->*kind.scan)(engine), kind.expected);

    ScanCount scans;
    std::vector<std::string> results(kScanningThreads);
    {
        std::jthread cutter(CutAndRewrite, std::vector{folder.Path(), zips.Path(), images.Path()}, std::ref(scans));
        std::vector<std::jthread> threads;
        for (std::string& result : results) {
            threads.emplace_back([&, &mismatch = result] {
                for (int done = 0; done < kScansPerThread && mismatch.empty(); ++done) {
                    const std::string found = (this->*kind.scan)(engine);
                    if (found != kind.expected) mismatch = found;
                    scans.Add();
                }
            });
        }
        for (std::jthread& thread : threads) thread.join();
    }
    EXPECT_THAT(results, testing::Each(""));
}

// The Center hears of a zip that could not be read, rather than of an archive that seems to end early.
TEST_F(FilesInOtherHands, AZipSpooledOnlyInPartIsUnreadable) {
    ListEntriesOfZips();
    const Engine engine = Start("ZipTempDir=" + zips.Path());
    const FullDisk fullDisk(100'000);
    EXPECT_EQ(EntriesListed(engine), "zipnr");
}

INSTANTIATE_TEST_SUITE_P(EachKind, FilesInOtherHands, testing::ValuesIn(kFileKinds),
                         [](const testing::TestParamInfo<FileKind>& info) { return info.param.name; });

}  // namespace
}  // namespace test
