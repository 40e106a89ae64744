#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kwb/http/static_downloader.hpp"
#include "url/custom/list_index.hpp"
#include "url/custom/ordered_file_list.hpp"
#include "url/custom/persistent_folder.hpp"

namespace VORNSDK {

// How the copies differ from those that were known before.
struct ListChanges {
    OrderdFileList files{};               // All that the index names.
    std::vector<std::string> appended{};  // New deltas behind the known files, which can be applied on top of them.
    bool needsRebuild = false;            // Anything else has changed.
};

// Brings the copies of the system-wide lists in step with an index.
class ListFetcher {
public:
    enum class Refresh { ChangedFiles, AllFiles };

    // The downloader and the folder must outlive the fetcher.
    ListFetcher(const kwb::http::KWBStaticDownloader& downloader, const PersistentFolder& folder, UrlFilesMode mode)
        : downloader_(downloader), folder_(folder), mode_(mode) {}

    // A known copy stands in for a file that cannot be had. Nothing when there is neither.
    std::optional<ListChanges> Fetch(std::span<const ListFileReference> index, const OrderdFileList& known,
                                     Refresh refresh) const;

private:
    // False for a file that is neither known nor to be had.
    bool FetchFile(const ListFileReference& file, const OrderdFileList& known, Refresh refresh,
                   ListChanges& changes) const;
    // The time of the new copy, when there is one.
    std::optional<int64_t> DownloadFile(const ListFileReference& file, int64_t ifModifiedSince) const;

    const kwb::http::KWBStaticDownloader& downloader_;
    const PersistentFolder& folder_;
    const UrlFilesMode mode_;
};

}  // namespace VORNSDK
