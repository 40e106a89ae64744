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

bool HasOtherEndRecords(int descriptor, uint64_t fileSize) {
    const uint64_t tailSize = std::min<uint64_t>(fileSize, zip::kMaxCommentSize + 2 * zip::kEndSize);
    FileWindow file(descriptor, fileSize, tailSize);
    const std::string_view tail = file.Read(fileSize - tailSize, tailSize);
    const size_t last = tail.rfind(zip::kEndSignature);
    return last != std::string_view::npos && last > 0 && tail.substr(0, last).rfind(zip::kEndSignature) != tail.npos;
}

}  // namespace

ZipReader::ZipReader(int descriptor)
    : descriptor_(descriptor),
      fileSize_(SizeOfFile(descriptor)),
      place_(FindZipDirectory(descriptor, fileSize_)),
      entries_(descriptor, fileSize_, kEntryFetch),
      budget_{.left = kDataReadsPerByte * fileSize_ + kDataReadAllowance} {
    if (place_) {
        walk_.emplace(descriptor_, fileSize_, *place_);
    } else if (!HasOtherEndRecords(descriptor_, fileSize_)) {
        throw KWBExcep("cannot open the archive: file is no zip archive");
    }
}

std::optional<ZipDirectoryEntry> ZipReader::NextEntry() {
    if (!walk_) return std::nullopt;
    return walk_->Next();
}

ZipEntryData ZipReader::OpenEntry(const ZipDirectoryEntry& entry) { return ZipEntryData(entries_, entry, budget_); }

bool ZipReader::LeavesSomethingOut() {
    if (!place_ || budget_.spent) return true;
    ZipDirectoryWalk walk(descriptor_, fileSize_, *place_);
    ZipCoverage coverage(*place_);
    FileWindow headers(descriptor_, fileSize_, kEntryFetch);
    size_t walked = 0;
    while (const std::optional<ZipDirectoryEntry> entry = walk.Next()) {
        if (++walked % 4096 == 0) CancellationPoint();
        coverage.Add(headers, *entry);
    }
    return walk.StoppedShort() || coverage.FindsStrayRecord(descriptor_, fileSize_);
}

}  // namespace kwb
