/*
 * Spools a zip attachment to a temporary file as its bytes arrive, then walks its entries and
 * hands their data to the client in chunks. ScanFile decides by name and opens the spool,
 * ScanBuffer fills it, and Scan consumes it. Nothing is reported before Scan.
 */
#include "kwb/archive/archive_scanner.hpp"

#include <vector>

#include "kwb/base/ascii.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {

KWBArchiveScanner::KWBArchiveScanner(IArchiveScannerClient& client, ArchiveScanOptions options)
    : client_(client), options_(std::move(options)) {}

void KWBArchiveScanner::SetTypeFromName(std::string_view name) {
    type_ = EqualsNoCase(GetFileExtension(name), ".zip") ? Type::Zip : Type::NotArchive;
}

void KWBArchiveScanner::ScanFile(std::string_view name) {
    SetTypeFromName(name);
    extractor_.reset();
    leftSomethingOut_ = false;
    if (!IsArchive()) return;

    auto extractor = std::make_unique<KWBZipExtractor>(options_.spool);
    if (extractor->Open()) {
        extractor_ = std::move(extractor);
    } else {
        // IsArchive() then tells the caller that there is nothing to scan.
        type_ = Type::NotArchive;
    }
}

void KWBArchiveScanner::ScanBuffer(std::string_view bytes) {
    if (type_ == Type::Undecided) type_ = Type::NotArchive;
    if (extractor_) extractor_->Write(bytes);
}

void KWBArchiveScanner::Scan() {
    // Taking ownership here releases the extractor on every way out, and makes a second Scan() do
    // nothing.
    const std::unique_ptr<KWBZipExtractor> extractor = std::move(extractor_);
    if (!extractor) return;

    std::vector<char> buffer(options_.readSize);
    for (auto name = extractor->FirstEntry(); name; name = extractor->NextEntry()) {
        CancellationPoint();
        if (!OnEntryBegin(*name)) continue;
        DeliverEntry(*extractor, buffer);
        // Returns before the check below, so a scan that the client stopped does not count as
        // leaving something out.
        if (!OnEntryEnd()) return;
    }
    // Only ever sets the flag, as a derived class may already have done so during the walk.
    if (extractor->LeftSomethingOut()) leftSomethingOut_ = true;
}

void KWBArchiveScanner::DeliverEntry(KWBZipExtractor& extractor, std::span<char> buffer) {
    size_t delivered = 0;
    // With full chunks of 2048, 255 of them (522240 bytes) are delivered; the next would reach the
    // limit exactly and is dropped.
    for (size_t count = extractor.ReadFirst(buffer); count > 0 && delivered + count < kEntrySizeLimit;
         count = extractor.Read(buffer)) {
        OnEntryData({buffer.data(), count});
        delivered += count;
    }
    if (delivered == 0) OnEntryData("");
    // An archive inside is read at the entry's end: each one's decoder goes first, so that however deep archives
    // nest, they hold one at a time.
    extractor.CloseEntry();
}

bool KWBArchiveScanner::OnEntryBegin(std::string_view name) { return client_.OnEntryBegin(name); }

void KWBArchiveScanner::OnEntryData(std::string_view bytes) { client_.OnEntryData(bytes); }

bool KWBArchiveScanner::OnEntryEnd() { return client_.OnEntryEnd(); }

}  // namespace kwb
