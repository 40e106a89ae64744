#include "kwb/http/recurrent_downloader.hpp"

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/scramble.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/replacing_file.hpp"
#include "kwb/text/host_numbers.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb::http {
namespace {

constexpr char kSpillPrefix[] = "dravik";

void MakeFolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > 0) KWBDirectoryUtils::MakeDirRecursive(path.substr(0, slash));
}

}  // namespace

CStaticRecurrentDownloader::CStaticRecurrentDownloader(RecurrentDownloadOptions options)
    : KWBStaticDownloader(options.transport),
      options_(std::move(options)),
      sources_(SplitTrimmedList(options_.hostList, options_.pathSuffix)),
      enabled_(options_.enabled) {}

DownloadResult CStaticRecurrentDownloader::DownloadNow() {
    const CSyncObjectGuard oneCycleAtATime(cycleLock_);
    if (options_.followsActivity && !activity_.IsActive()) return {.succeeded = true};
    return DownloadEvenIfIdle();
}

DownloadResult CStaticRecurrentDownloader::DownloadEvenIfIdle() {
    const CSyncObjectGuard oneCycleAtATime(cycleLock_);
    activity_.Clear();

    MakeFolderOf(options_.persistentPath);
    KWBStaticContent content({
        .sources = sources_,
        .spill = {.directory = options_.tempDirectory, .prefix = kSpillPrefix, .suffix = options_.name},
        .compressed = options_.compressed,
        .lastModified = LastModified(),
    });
    const DownloadResult download = Download(content);
    ExchangeLastModified(content.GetLastModified());
    return {download.succeeded ? OnDownloaded(content) : OnNotDownloaded(download.status), download.status};
}

void CStaticRecurrentDownloader::Start() {
    thread_ = KWBThread::Create([this] { ExecuteThread(); });
}

std::string CStaticRecurrentDownloader::ExchangeLastModified(std::string text) {
    const std::lock_guard lock(lastModifiedMutex_);
    return std::exchange(lastModified_, std::move(text));
}

void CStaticRecurrentDownloader::SavePersistentContent(KWBStaticContent& content, std::string_view path) const {
    if (options_.scrambleKey.empty()) {
        WriteWholeFile(path, content.GetData());
    } else {
        WriteWholeFile(path, ScrambleXor(std::string(content.GetData()), options_.scrambleKey));
    }
}

void CStaticRecurrentDownloader::ExecuteThread() {
    const Milliseconds period = options_.period > Milliseconds(0) ? options_.period : std::chrono::minutes(1);
    do {
        if (enabled_) RunGuardedCycle();
    } while (!WaitForStop(period));
}

void CStaticRecurrentDownloader::RunGuardedCycle() try { DownloadNow(); } catch (const std::exception& error) {
    KwbTrace("CStaticRecurrentDownloader::ExecuteThread() - failed to update %s, error: %s",
             options_.persistentPath.c_str(), error.what());
} catch (...) {
    RethrowIfCancellation();
    KwbTrace("CStaticRecurrentDownloader::ExecuteThread() - failed to update %s", options_.persistentPath.c_str());
}

std::string CStaticRecurrentDownloader::LastModified() const {
    const std::lock_guard lock(lastModifiedMutex_);
    return lastModified_;
}

// A copy that was not taken in completely is asked for again in full: a 304 would hide it until its next change.
bool CStaticRecurrentDownloader::OnDownloaded(KWBStaticContent& content) try {
    if (options_.processor) {
        CancellationPoint();
        options_.processor->ProcessContent(content.GetData());
    }
    loaded_ = true;
    if (SaveAndOfferPersistent(content)) return true;
    ExchangeLastModified({});
    return false;
} catch (...) {
    ExchangeLastModified({});
    throw;
}

// So is one that the processor has lost in the meantime.
bool CStaticRecurrentDownloader::OnNotDownloaded(int32_t status) try {
    if (options_.processor) {
        CancellationPoint();
        options_.processor->ProcessNotDownloaded(status);
    }
    if (!loaded_) return LoadContentFromPersistent();
    KwbTrace("CStaticRecurrentDownloader::DownloadNow() %s file not downloaded but initialized so returning true",
             options_.persistentPath.c_str());
    return true;
} catch (...) {
    ExchangeLastModified({});
    throw;
}

bool CStaticRecurrentDownloader::SaveAndOfferPersistent(KWBStaticContent& content) try {
    SavePersistentContent(content, options_.persistentPath);
    if (options_.processor) OfferPersistent();
    return true;
} catch (const CFile::CException& error) {
    KwbTrace(
        "CStaticRecurrentDownloader::ExecuteThread() - failed to save persistent information to file %s, error: %s",
        options_.persistentPath.c_str(), error.FullMessage().c_str());
    return false;
} catch (...) {
    RethrowIfCancellation();
    KwbTrace("CStaticRecurrentDownloader::ExecuteThread() - Error,failed to save persistent information to file %s",
             options_.persistentPath.c_str());
    return false;
}

bool CStaticRecurrentDownloader::LoadContentFromPersistent() try {
    if (!options_.processor || !options_.persistentFallback) return false;
    KwbTrace(
        "[CStaticRecurrentDownloader::LoadContentFromPersistent] file failed to download, "
        "trying to load content from persistent %s",
        options_.persistentPath.c_str());
    loaded_ = OfferPersistent();
    return loaded_;
} catch (const CFile::CException& error) {
    KwbTrace("CStaticRecurrentDownloader::DownloadNow() - %s", error.FullMessage().c_str());
    return false;
}

bool CStaticRecurrentDownloader::OfferPersistent() {
    CancellationPoint();
    CFile file(options_.persistentPath, "rb");
    return options_.processor->ProcessFile(file);
}

}  // namespace kwb::http
