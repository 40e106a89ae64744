#pragma once

#include <cstdint>
#include <memory>

#include "kwb/archive/archive_scanner.hpp"

namespace kwb {

// When either limit is reached, zips are no longer opened but reported like any other entry.
struct ArchiveNestingLimits {
    static constexpr int32_t kNone = -1;

    int32_t maxDepth = kNone;    // 0 opens no zip inside the attachment, 1 opens those but none inside them.
    int32_t maxEntries = kNone;  // Entries of every kind, at every depth.
};

// Opens the zips inside a zip, so that the client sees only the leaves of the tree.
class KWBRecursiveArchiveScanner : public KWBArchiveScanner {
public:
    // Entries are counted over all attachments. Scanners that are given one `entryCounter` share the limit; it must
    // outlive them.
    KWBRecursiveArchiveScanner(IArchiveScannerClient& client, ArchiveScanOptions options, ArchiveNestingLimits limits,
                               int32_t* entryCounter = nullptr);

private:
    bool OnEntryBegin(std::string_view name) override;
    void OnEntryData(std::string_view bytes) override;
    bool OnEntryEnd() override;

    bool MayNest() const;

    ArchiveNestingLimits limits_;
    int32_t ownEntryCounter_ = 0;
    int32_t& entryCounter_;
    int32_t depth_ = 0;
    std::unique_ptr<KWBRecursiveArchiveScanner> nested_;  // Set while the current entry is a zip that will be opened.
    bool goOn_ = true;                                    // The client's last answer, at this depth or below.
};

}  // namespace kwb
