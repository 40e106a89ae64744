#include "url/custom/list_fetcher.hpp"

#include <algorithm>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/time_value.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/replacing_file.hpp"
#include "kwb/net/url_masking.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

using kwb::KwbTrace;

// For a file that came without a date: older than any, and yet known.
constexpr int64_t kUndated = 1;

bool BeginsWith(const std::vector<std::string>& paths, const std::vector<std::string>& first) {
    return paths.size() >= first.size() && std::equal(first.begin(), first.end(), paths.begin());
}

}  // namespace

std::optional<ListChanges> ListFetcher::Fetch(std::span<const ListFileReference> index, const OrderdFileList& known,
                                              Refresh refresh) const {
    ListChanges changes;
    bool complete = true;
    for (const ListFileReference& file : index) {
        if (FetchFile(file, known, refresh, changes)) continue;
        complete = false;
        if (mode_ == UrlFilesMode::Snapshot) continue;
        KwbTrace("[%s:%d] [CWebSecCustomManagedCache::DownloadFilesDeltaMode()] Cannot download file [%s]", KWB_HERE,
                 kwb::MaskUrlPasswords(file.url).c_str());
        return std::nullopt;
    }
    KwbTrace("[%s:%d] [CWebSecCustomCache::%s", KWB_HERE,
             mode_ == UrlFilesMode::Snapshot
                 ? "ProcessContentSnapshotMode()] "
                 : "ProcessContentDeltaMode()] Index file successfully processed and all needed files downloaded.");
    if (!complete) return std::nullopt;

    if (!BeginsWith(changes.files.Paths(), known.Paths())) changes.needsRebuild = true;
    return changes;
}

bool ListFetcher::FetchFile(const ListFileReference& file, const OrderdFileList& known, Refresh refresh,
                            ListChanges& changes) const {
    const std::string path = folder_.PathOf(file.name);
    const int64_t knownTime = known.TimeOf(path);
    const bool isKnown = knownTime != OrderdFileList::kNotKnown;
    const std::optional<int64_t> newTime = DownloadFile(file, refresh == Refresh::AllFiles ? 0 : knownTime);
    if (!newTime && !isKnown) return false;

    changes.files.Add(path, newTime.value_or(knownTime));
    if (file.isDelta && !isKnown) {
        changes.appended.push_back(path);
    } else if (newTime) {
        changes.needsRebuild = true;
    }
    return true;
}

std::optional<int64_t> ListFetcher::DownloadFile(const ListFileReference& file, int64_t ifModifiedSince) const {
    kwb::CancellationPoint();
    kwb::http::DownloadResult result;
    const auto trace = [&](const std::string& text) {
        KwbTrace("[%s:%d] [CWebSecCustomCache::DownloadFile()] HTTPResponse=%d, %s", KWB_HERE, result.status,
                 text.c_str());
    };
    const std::string shownUrl = kwb::MaskUrlPasswords(file.url);
    try {
        kwb::http::KWBStaticContent content({
            .sources = {file.url},
            .spill = {.directory = folder_.Path(), .prefix = "dravik", .suffix = "urlist"},
            .compressed = true,
            .lastModified = kwb::FormatHttpDate(ifModifiedSince),
        });
        result = downloader_.Download(content);
        if (result.succeeded) {
            kwb::WriteWholeFile(folder_.PathOf(file.name), content.GetData());
            return std::max(kwb::ParseHttpDate(content.GetLastModified()).value_or(0), kUndated);
        }
        trace(result.SucceededOrNotModified() ? "File " + shownUrl + " not modified"
                                              : "Failed downloading " + shownUrl + " file");
    } catch (const kwb::CFile::CException& error) {
        trace("CFile Exception thrown while processing " + shownUrl + " file, Error: " + error.FullMessage());
    } catch (const kwb::KWBExcep& error) {
        trace("Exception thrown while processing " + shownUrl + " file, Error: " + error.what());
    }
    return std::nullopt;
}

}  // namespace VORNSDK
