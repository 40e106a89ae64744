#include "kwb/archive/zip_coverage.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "kwb/archive/zip_format.hpp"
#include "kwb/base/little_endian.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

// Where a local header holds its fields.
constexpr size_t kLocalVersionNeededAt = 4;
constexpr size_t kLocalFlagsAt = 6;
constexpr size_t kLocalMethodAt = 8;
constexpr size_t kLocalModifiedAt = 10;
constexpr size_t kLocalCrcAt = 14;
constexpr size_t kLocalCompressedSizeAt = 18;
constexpr size_t kLocalSizeAt = 22;
constexpr size_t kLocalNameSizeAt = 26;
constexpr size_t kLocalExtraSizeAt = 28;
constexpr size_t kScanBlock = 1 << 20;

uint64_t DescriptorSize(const ZipDirectoryEntry& entry, FileWindow& file, uint64_t at) {
    if (!(entry.flags & zip::kDescriptorFlag)) return 0;
    const uint64_t fields = entry.zip64 ? 20 : 12;
    const bool signed_ = file.Read(at, zip::kDescriptorSignature.size()) == zip::kDescriptorSignature;
    return fields + (signed_ ? zip::kDescriptorSignature.size() : 0);
}

// Whether the local header repeats the entry's record: its version, method (and the one that its AES field names),
// time and name, and its checksum and sizes (those of its zip64 field where it leaves them to one) unless it leaves
// them to a data descriptor; and whether both read whole.
bool Repeats(std::string_view header, const ZipDirectoryEntry& entry) {
    const size_t nameSize = ReadLittleEndian<uint16_t>(header, kLocalNameSizeAt);
    if (!entry.wellFormed || header.size() < zip::kLocalSize + nameSize ||
        !zip::ExtraFieldsAreWhole(header.substr(zip::kLocalSize + nameSize)) ||
        ReadLittleEndian<uint16_t>(header, kLocalVersionNeededAt) > entry.versionNeeded ||
        ReadLittleEndian<uint16_t>(header, kLocalMethodAt) != entry.method ||
        ReadLittleEndian<uint32_t>(header, kLocalModifiedAt) != entry.modified ||
        header.substr(zip::kLocalSize, nameSize) != entry.rawName) {
        return false;
    }
    if (entry.method == zip::kAesEncrypted &&
        zip::AesMethod(header.substr(zip::kLocalSize + nameSize)) != entry.aesMethod) {
        return false;
    }
    const uint32_t crc = ReadLittleEndian<uint32_t>(header, kLocalCrcAt);
    uint64_t compressedSize = ReadLittleEndian<uint32_t>(header, kLocalCompressedSizeAt);
    uint64_t size = ReadLittleEndian<uint32_t>(header, kLocalSizeAt);
    // A local zip64 field holds both sizes, the size first, and stands for those that say 0xffffffff.
    if (compressedSize == zip::kUnknown32 || size == zip::kUnknown32) {
        const std::optional<std::string_view> field =
            zip::FindExtraField(header.substr(zip::kLocalSize + nameSize), zip::kZip64Field);
        if (!field || field->size() < 16) return false;
        if (size == zip::kUnknown32) size = ReadLittleEndian<uint64_t>(*field, 0);
        if (compressedSize == zip::kUnknown32) compressedSize = ReadLittleEndian<uint64_t>(*field, 8);
    }
    if (crc == entry.crc && compressedSize == entry.compressedSize && size == entry.size) return true;
    const bool described = ReadLittleEndian<uint16_t>(header, kLocalFlagsAt) & zip::kDescriptorFlag;
    return described && crc == 0 && compressedSize == 0 && size == 0;
}

// The spans in order, those that overlap or touch made one, where they stand: a directory listed out of order leaves
// a span an entry, and a copy would hold them twice.
std::vector<std::pair<uint64_t, uint64_t>> Merged(std::vector<std::pair<uint64_t, uint64_t>> spans) {
    if (!std::ranges::is_sorted(spans)) std::ranges::sort(spans);
    size_t merged = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const std::pair<uint64_t, uint64_t> span = spans[i];
        if (merged > 0 && span.first <= spans[merged - 1].second) {
            spans[merged - 1].second = std::max(spans[merged - 1].second, span.second);
        } else {
            spans[merged++] = span;
        }
    }
    spans.resize(merged);
    return spans;
}

bool IsRecordSignature(std::string_view bytes, size_t at) {
    return bytes.substr(at, 4) == zip::kLocalSignature || bytes.substr(at, 4) == zip::kEndSignature;
}

// What an end record says of its directory: disks, counts, size and offset.
constexpr size_t kEndFieldsAt = 4;
constexpr size_t kEndFieldsSize = 16;

// A copy of an end record names the same directory to every reader, unless a zip64 locator before it leads elsewhere.
class EndRecordCopies {
public:
    EndRecordCopies(const FileTail& file, uint64_t taken) : file_(file) {
        const std::string_view record = file_.Read(taken, zip::kEndSize);
        if (record.size() == zip::kEndSize) fields_ = record.substr(kEndFieldsAt, kEndFieldsSize);
        // A record whose figures stand in its zip64 record has no copies of that kind.
        if (fields_.find("\xff\xff") != std::string::npos) fields_.clear();
    }

    bool IsCopy(uint64_t at) {
        if (fields_.empty()) return false;
        if (at >= zip::kZip64LocatorSize && file_.Read(at - zip::kZip64LocatorSize, 4) == zip::kZip64LocatorSignature) {
            return false;
        }
        const std::string_view record = file_.Read(at, zip::kEndSize);
        return record.size() == zip::kEndSize && record.substr(kEndFieldsAt, kEndFieldsSize) == fields_;
    }

private:
    FileWindow file_;
    std::string fields_;
};

}  // namespace

void ZipCoverage::Add(FileWindow& file, const ZipDirectoryEntry& entry) {
    const uint64_t start = entry.localOffset;
    const std::string_view fixed = file.Read(start, zip::kLocalSize);
    if (fixed.size() < zip::kLocalSize || !fixed.starts_with(zip::kLocalSignature)) {
        inconsistent_ = true;
        // A reader that finds no local header where the moved offset leads may take every offset as it stands.
        const uint64_t unmoved = start - static_cast<uint64_t>(place_.shift);
        if (place_.shift != 0 && file.Read(unmoved, zip::kLocalSignature.size()) == zip::kLocalSignature) {
            unmovedHeader_ = true;
        }
        return;
    }
    const size_t extraSize = ReadLittleEndian<uint16_t>(fixed, kLocalExtraSizeAt);
    const uint64_t headerEnd =
        start + zip::kLocalSize + ReadLittleEndian<uint16_t>(fixed, kLocalNameSizeAt) + extraSize;
    if (start >= place_.offset || headerEnd + std::min(entry.compressedSize, place_.offset) > place_.offset) {
        inconsistent_ = true;
    }
    // The entries of an archive that a writer makes have local headers of their own, whose extra fields together are
    // shorter than the archive; entries that share one would have its fields read again for each.
    localExtraRead_ += extraSize;
    if (localExtraRead_ > kLocalExtraReadsPerByte * file.FileSize()) inconsistent_ = true;
    if (!inconsistent_ && !Repeats(file.Read(start, static_cast<size_t>(headerEnd - start)), entry)) {
        inconsistent_ = true;
    }
    uint64_t end = headerEnd;
    if (start < place_.offset) {
        const uint64_t dataEnd = std::min(place_.offset, headerEnd + std::min(entry.compressedSize, place_.offset));
        end = std::min(place_.offset, dataEnd + DescriptorSize(entry, file, dataEnd));
    }
    end = std::max(end, start + zip::kLocalSignature.size());
    // The entries of an ordinary archive follow each other, and make one span.
    if (!spans_.empty() && spans_.back().first <= start && start <= spans_.back().second) {
        spans_.back().second = std::max(spans_.back().second, end);
    } else {
        spans_.emplace_back(start, end);
    }
}

void ZipCoverage::CountEntries(uint64_t entries) {
    const uint64_t counted = place_.entries;
    const bool countsThem =
        entries == counted || (!place_.zip64 && entries > counted && (entries - counted) % 0x10000 == 0);
    if (!countsThem) inconsistent_ = true;
}

bool ZipCoverage::FindsStrayRecord(const FileTail& file) {
    if (unmovedHeader_) return true;
    const std::vector<std::pair<uint64_t, uint64_t>> spans = Merged(std::move(spans_));
    spans_.clear();
    auto span = spans.begin();
    const auto isCovered = [&](uint64_t at) {
        while (span != spans.end() && span->second <= at) ++span;
        return span != spans.end() && span->first <= at;
    };
    EndRecordCopies copies(file, place_.endRecord);
    const uint64_t searched = file.FileSize() - std::min<uint64_t>(file.FileSize(), zip::kEndSearchSize);
    const auto isStray = [&](std::string_view bytes, size_t at, uint64_t position) {
        if (!IsRecordSignature(bytes, at) || position == place_.endRecord) return false;
        const bool isEnd = bytes.substr(at, 4) == zip::kEndSignature;
        if (isCovered(position) && !(isEnd && inconsistent_ && position >= searched)) return false;
        return !isEnd || !copies.IsCopy(position);
    };
    // Signatures that start in the first `starts` bytes.
    const auto findsStray = [&](std::string_view bytes, uint64_t from, size_t starts) {
        for (size_t at = bytes.find("PK"); at < starts; at = bytes.find("PK", at + 1)) {
            if (isStray(bytes, at, from + at)) return true;
        }
        return false;
    };

    // What lies before the tail is read in blocks, each reaching three bytes behind it, so that a signature that starts
    // in it is seen whole; the tail is in memory.
    constexpr size_t kOverlap = 3;
    const uint64_t tailStart = file.Start();
    const uint64_t blocksEnd = std::min(tailStart + kOverlap, file.FileSize());
    std::string block(static_cast<size_t>(std::min<uint64_t>(tailStart, kScanBlock)) + kOverlap, '\0');
    for (uint64_t offset = 0; offset < tailStart;) {
        CancellationPoint();
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(block.size(), blocksEnd - offset));
        const size_t got = ReadAt(file.Descriptor(), offset, block.data(), wanted);
        const size_t advance =
            static_cast<size_t>(std::min<uint64_t>({got, tailStart - offset, block.size() - kOverlap}));
        if (findsStray(std::string_view(block.data(), got), offset, advance)) return true;
        if (got < wanted) return false;
        offset += advance;
    }
    return findsStray(file.Bytes(), tailStart, file.Bytes().size());
}

}  // namespace kwb
