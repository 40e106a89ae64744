#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kwb/http/activity_watch.hpp"
#include "kwb/http/post_download_processor.hpp"
#include "kwb/http/static_downloader.hpp"
#include "kwb/threads/mutex.hpp"
#include "kwb/threads/thread.hpp"

namespace kwb::http {

struct RecurrentDownloadOptions {
    DownloaderOptions transport{};
    PostDownloadProcessor* processor = nullptr;  // Not owned, and must outlive the downloader. May be null.

    std::string hostList{};    // URLs in an escaped comma list. One that holds "%d" stands for five, numbered from 0.
    std::string pathSuffix{};  // Appended to each of them.
    bool compressed = false;

    std::string persistentPath{};
    std::string scrambleKey{};       // When given, the persistent copy is written through ScrambleXor.
    bool persistentFallback = true;  // Offer that copy while no download has succeeded.

    std::string tempDirectory{};  // For spill files,
    std::string name{};           // whose names end in this.

    Milliseconds period = Seconds(300);  // Owners count it in minutes, so 0 is taken as one minute.
    bool enabled = true;                 // The thread downloads only while this is set.
    bool followsActivity = false;        // Skip a cycle when no engine was used since the one before.
};

// Keeps one item up to date: hands each new copy to its owner, and keeps it on disk for a start without network.
// Thread-safe, except for Start and Stop, which belong to the owner. Destruction stops the thread.
class CStaticRecurrentDownloader : public KWBStaticDownloader {
public:
    explicit CStaticRecurrentDownloader(RecurrentDownloadOptions options);

    // For every classification: makes the next cycle of the downloaders that follow activity count.
    static void MarkAllActive() noexcept { ActivityWatch::Mark(); }

    // One cycle, after any that is under way. It succeeds when it was skipped, when a new copy was processed and
    // saved, or when there is none but the owner has an older one, if need be from the persistent file.
    // Exceptions of the processor pass on, except while it is offered a file that was just saved.
    DownloadResult DownloadNow();
    // The same for an owner that can do without the item: whatever fails is only traced.
    void RunGuardedCycle();
    // The same, but never skipped.
    DownloadResult DownloadEvenIfIdle();

    // The thread runs a cycle at once, and then one each period.
    void Start();
    void Stop() noexcept { thread_ = nullptr; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The empty text makes the next cycle download in full. A processor may call this.
    std::string ExchangeLastModified(std::string text);

    // Replaces the file in one step, scrambled as the persistent copy is. Throws CFile::CException.
    void SavePersistentContent(KWBStaticContent& content, std::string_view path) const;

private:
    void ExecuteThread();
    std::string LastModified() const;
    bool OnDownloaded(KWBStaticContent& content);
    bool OnNotDownloaded(int32_t status);
    bool SaveAndOfferPersistent(KWBStaticContent& content);
    bool LoadContentFromPersistent();
    bool OfferPersistent();

    const RecurrentDownloadOptions options_;
    const std::vector<std::string> sources_;
    std::atomic<bool> enabled_;

    mutable std::mutex lastModifiedMutex_;
    std::string lastModified_;

    KWBMutex cycleLock_;  // Also guards the two members below.
    ActivityWatch activity_{/*active=*/true};
    bool loaded_ = false;

    CRefCount<KWBThread> thread_;
};

}  // namespace kwb::http
