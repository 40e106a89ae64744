#include "kwb/archive/zip_reader.hpp"

#include <algorithm>

#include "kwb/archive/zip_coverage.hpp"
#include "kwb/archive/zip_format.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

// Entries that follow each other are read in steps of this much.
constexpr size_t kEntryFetch = 64 << 10;

bool HasOtherEndRecords(const FileTail& file) {
    const std::string_view bytes = file.Bytes();
    const std::string_view tail =
        bytes.substr(bytes.size() - std::min(bytes.size(), zip::kEndSearchSize + zip::kEndSize));
    const size_t last = tail.rfind(zip::kEndSignature);
    return last != std::string_view::npos && last > 0 && tail.substr(0, last).rfind(zip::kEndSignature) != tail.npos;
}

// Some readers walk a directory record after record for as long as records follow, whatever size the end record gives
// it, and so list a record that lies right behind it.
bool RecordFollowsTheDirectory(FileWindow& file, const ZipDirectoryPlace& place) {
    return file.Read(place.offset + place.size, zip::kEntrySignature.size()) == zip::kEntrySignature;
}

}  // namespace

ZipReader::ZipReader(int descriptor)
    : file_(descriptor),
      place_(FindZipDirectory(file_)),
      blocks_(file_),
      entries_(file_, kEntryFetch, &blocks_),
      budget_{.left = kDataReadsPerByte * file_.FileSize() + kDataReadAllowance} {
    if (place_) {
        // Of a part of a split archive, the entries that it names lie in other parts, which are not here to be read.
        if (!place_->namesOtherParts) walk_.emplace(file_, *place_);
    } else if (!HasOtherEndRecords(file_)) {
        throw KWBExcep("cannot open the archive: file is no zip archive");
    }
}

std::optional<ZipDirectoryEntry> ZipReader::NextEntry() {
    if (!walk_) return std::nullopt;
    return walk_->Next();
}

ZipEntryData ZipReader::OpenEntry(const ZipDirectoryEntry& entry) { return ZipEntryData(entries_, entry, budget_); }

bool ZipReader::LeavesSomethingOut() {
    if (!place_ || place_->namesOtherParts || place_->othersNamed || budget_.spent) return true;
    ZipDirectoryWalk walk(file_, *place_);
    ZipCoverage coverage(*place_);
    FileWindow headers(file_, kEntryFetch, &blocks_);
    size_t walked = 0;
    while (const std::optional<ZipDirectoryEntry> entry = walk.Next()) {
        if (++walked % 4096 == 0) CancellationPoint();
        coverage.Add(headers, *entry);
    }
    coverage.CountEntries(walked);
    return walk.StoppedShort() || RecordFollowsTheDirectory(headers, *place_) || coverage.FindsStrayRecord(file_);
}

}  // namespace kwb
