/*
 * Gives each entry that may be opened to a scanner of its own, one level deeper, with the same
 * client and entry counter. If that scanner takes the name for an archive, it gets the entry's
 * data and scans it when the entry ends; otherwise the client gets the entry.
 */
#include "kwb/archive/recursive_archive_scanner.hpp"

namespace kwb {
namespace {

bool IsBelow(int32_t value, int32_t limit) { return limit == ArchiveNestingLimits::kNone || value < limit; }

}  // namespace

KWBRecursiveArchiveScanner::KWBRecursiveArchiveScanner(IArchiveScannerClient& client, ArchiveScanOptions options,
                                                       ArchiveNestingLimits limits, int32_t* entryCounter)
    : KWBArchiveScanner(client, std::move(options)),
      limits_(limits),
      entryCounter_(entryCounter ? *entryCounter : ownEntryCounter_) {}

bool KWBRecursiveArchiveScanner::MayNest() const {
    return IsBelow(depth_, limits_.maxDepth) && IsBelow(entryCounter_, limits_.maxEntries);
}

bool KWBRecursiveArchiveScanner::OnEntryBegin(std::string_view name) {
    nested_.reset();
    if (MayNest()) {
        // Counted before the entry is known to be a zip, so plain entries use up the limit too.
        ++entryCounter_;
        auto nested = std::make_unique<KWBRecursiveArchiveScanner>(Client(), Options(), limits_, &entryCounter_);
        nested->depth_ = depth_ + 1;
        nested->ScanFile(name);
        if (nested->IsArchive()) nested_ = std::move(nested);
    }
    return nested_ || Client().OnEntryBegin(name);
}

void KWBRecursiveArchiveScanner::OnEntryData(std::string_view bytes) {
    if (nested_) {
        nested_->ScanBuffer(bytes);
    } else {
        Client().OnEntryData(bytes);
    }
}

bool KWBRecursiveArchiveScanner::OnEntryEnd() {
    // Moved out first, so the nested scanner is gone once this entry is done.
    if (const auto nested = std::move(nested_)) {
        nested->Scan();
        // Carries the client's last answer up through every level.
        goOn_ = nested->goOn_;
        if (nested->LeftSomethingOut()) NoteSomethingLeftOut();
    } else {
        goOn_ = Client().OnEntryEnd();
    }
    return goOn_;
}

}  // namespace kwb
