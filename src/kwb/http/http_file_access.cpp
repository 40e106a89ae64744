/*
 * Fetches the whole document in Open and afterwards reads only from what was fetched. data_ and
 * unreadLines_ are views into content_, so Close clears them together with it. lastModified_
 * outlives Close, which lets the next Open ask for the document only if it has changed.
 */
#include "kwb/http/http_file_access.hpp"

#include <algorithm>
#include <atomic>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/time_value.hpp"

namespace kwb {
namespace {

std::string NextSpillPrefix() {
    // Shared by all instances, so that downloads of this process that use one spill folder get
    // different prefixes: "1_", then "2_".
    static std::atomic<uint32_t> downloads = 0;
    return std::to_string(++downloads) + "_";
}

}  // namespace

CHttpFileAccess::CHttpFileAccess(Location location)
    : location_(std::move(location)), downloader_({.proxy = location_.proxy}) {}

bool CHttpFileAccess::Open(CFile::OpenFlags) try {
    Close();
    content_.emplace(http::StaticContentOptions{
        .sources = {location_.url},
        .spill = {.directory = location_.spillFolder, .prefix = NextSpillPrefix(), .suffix = "tmp"},
        .lastModified = lastModified_,
    });
    const http::DownloadResult result = downloader_.Download(*content_);
    data_ = unreadLines_ = content_->GetData();
    lastModified_ = content_->GetLastModified();
    return result.SucceededOrNotModified();
} catch (const KWBAppExcep&) {
    Close();
    return false;
}

void CHttpFileAccess::Close() {
    data_ = unreadLines_ = {};
    content_.reset();
}

int64_t CHttpFileAccess::GetModifiedTime() {
    // 0 also stands for "not known yet", so a date that could not be read is tried again on the
    // next call.
    if (modifiedTime_ == 0) modifiedTime_ = ParseHttpDate(lastModified_).value_or(0);
    return modifiedTime_;
}

bool CHttpFileAccess::ReadAll(std::string& bytes) {
    // Gives the whole document, however many lines ReadLine has already taken.
    bytes.append(data_);
    return content_.has_value();
}

bool CHttpFileAccess::ReadLine(std::string& line) {
    if (unreadLines_.empty()) return false;
    line = unreadLines_.substr(0, unreadLines_.find('\n'));
    // "a\n\nb" gives "a", an empty line and "b". For "b" there is no LF to skip, and the minimum
    // keeps the removal at 1 instead of 2. An LF at the very end adds no further empty line.
    unreadLines_.remove_prefix(std::min(line.size() + 1, unreadLines_.size()));
    return true;
}

}  // namespace kwb
