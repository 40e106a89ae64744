/*
 * Collects directory records byte by byte from pieces that may be cut anywhere. What is gathered
 * so far stays in `record_` between calls, and its size decides whether the signature is still
 * sought or the record is being filled.
 */
#include "kwb/archive/simple_archive_scanner.hpp"

#include <algorithm>

#include "kwb/base/little_endian.hpp"

namespace kwb {
namespace {

constexpr std::string_view kSignature = "PK\x01\x02";
constexpr size_t kNameLengthOffset = 28;
constexpr size_t kNameOffset = 46;

}  // namespace

void KWBSimpleArchiveScanner::ScanFile(std::string_view name) {
    SetTypeFromName(name);
    record_.clear();
}

void KWBSimpleArchiveScanner::ScanBuffer(std::string_view bytes) {
    while (!bytes.empty()) {
        if (record_.size() < kSignature.size()) {
            SeekSignature(bytes);
        } else {
            ReadRecord(bytes);
        }
    }
}

void KWBSimpleArchiveScanner::SeekSignature(std::string_view& bytes) {
    // Without a first signature byte in the piece, all of it is dropped.
    if (record_.empty()) bytes.remove_prefix(std::min(bytes.find(kSignature.front()), bytes.size()));
    if (bytes.starts_with(kSignature[record_.size()])) {
        record_ += bytes.front();
        bytes.remove_prefix(1);
    } else {
        // The byte that did not match stays in `bytes` and is tried as a new start: in "PPK" the
        // second P begins the signature.
        record_.clear();
    }
}

void KWBSimpleArchiveScanner::ReadRecord(std::string_view& bytes) {
    // For a name of 9 bytes the size is 46 at first, and 55 once the fixed part is in.
    const std::string_view part = bytes.substr(0, RecordSize() - record_.size());
    record_ += part;
    bytes.remove_prefix(part.size());
    if (record_.size() < RecordSize()) return;

    const std::string name = record_.substr(kNameOffset);
    record_.clear();
    if (name.empty()) return;
    OnEntryBegin(name);
    OnEntryEnd();
}

// Counts the name only once the fixed part, which tells its length, is there.
size_t KWBSimpleArchiveScanner::RecordSize() const {
    if (record_.size() < kNameOffset) return kNameOffset;
    return kNameOffset + ReadLittleEndian<uint16_t>(record_, kNameLengthOffset);
}

}  // namespace kwb
