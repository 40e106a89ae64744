#include "kwb/archive/zip_directory.hpp"

#include <algorithm>
#include <vector>

#include "kwb/archive/zip_format.hpp"
#include "kwb/archive/zip_names.hpp"
#include "kwb/base/little_endian.hpp"

namespace kwb {
namespace {

// Where an end record holds its fields.
constexpr size_t kEndDiskAt = 4;
constexpr size_t kEndDirectoryDiskAt = 6;
constexpr size_t kEndEntriesHereAt = 8;
constexpr size_t kEndEntriesAt = 10;
constexpr size_t kEndDirectorySizeAt = 12;
constexpr size_t kEndDirectoryOffsetAt = 16;
constexpr size_t kEndCommentSizeAt = 20;
// A zip64 locator, and the record that it locates.
constexpr size_t kLocatorDiskAt = 4;
constexpr size_t kLocatorRecordAt = 8;
constexpr size_t kZip64EntriesHereAt = 24;
constexpr size_t kZip64EntriesAt = 32;
constexpr size_t kZip64DirectorySizeAt = 40;
constexpr size_t kZip64DirectoryOffsetAt = 48;
// A directory record.
constexpr size_t kVersionNeededAt = 6;
constexpr size_t kFlagsAt = 8;
constexpr size_t kMethodAt = 10;
constexpr size_t kModifiedAt = 12;
constexpr size_t kCrcAt = 16;
constexpr size_t kCompressedSizeAt = 20;
constexpr size_t kSizeAt = 24;
constexpr size_t kNameSizeAt = 28;
constexpr size_t kExtraSizeAt = 30;
constexpr size_t kCommentSizeAt = 32;
constexpr size_t kDiskAt = 34;
constexpr size_t kLocalOffsetAt = 42;

constexpr size_t kDirectoryFetch = 64 << 10;

// The last end record of the tail, where a whole one fits.
std::optional<uint64_t> FindLastEndRecord(const FileTail& file) {
    const std::string_view bytes = file.Bytes();
    const std::string_view tail = bytes.substr(bytes.size() - std::min(bytes.size(), zip::kEndSearchSize));
    if (tail.size() < zip::kEndSize) return std::nullopt;
    const size_t at = tail.substr(0, tail.size() - zip::kEndSize + zip::kEndSignature.size()).rfind(zip::kEndSignature);
    if (at == std::string_view::npos) return std::nullopt;
    return file.FileSize() - tail.size() + at;
}

struct Named {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t end = 0;  // where the directory should end: at the zip64 record, or else at the end record
    uint64_t entries = 0;
    bool zip64 = false;
    bool otherParts = false;
};

// A part of a split archive numbers itself and the part where its directory starts, and counts fewer entries in itself
// than in all. A field that says 0xffff leaves its figure to a zip64 record. Where one stands, the part that its
// locator names and its own counts of entries tell instead, as for the zip library of the systems that the engine
// runs on.
bool NamesOtherParts(std::string_view endRecord) {
    const auto says = [&](size_t at) {
        const uint16_t value = ReadLittleEndian<uint16_t>(endRecord, at);
        return value == 0xffff ? std::nullopt : std::optional<uint16_t>(value);
    };
    const std::optional<uint16_t> here = says(kEndEntriesHereAt), all = says(kEndEntriesAt);
    return says(kEndDiskAt).value_or(0) != 0 || says(kEndDirectoryDiskAt).value_or(0) != 0 ||
           (here && all && here != all);
}

// A locator right before the end record leads to a zip64 record, whose figures then stand: where the locator says,
// or right before the locator, for an archive behind other bytes. Readers differ in which of the two places they look
// at, so both are given, in the order in which this reader weighs them. `astray` tells of a locator that names no
// zip64 record, which a reader that weighs the end records of the tail against each other refuses.
std::vector<Named> Zip64Records(FileWindow& file, uint64_t endRecord, bool& astray) {
    astray = false;
    std::vector<Named> records;
    if (endRecord < zip::kZip64LocatorSize) return records;
    const uint64_t locatorAt = endRecord - zip::kZip64LocatorSize;
    const std::string locator(file.Read(locatorAt, zip::kZip64LocatorSize));
    if (locator.size() < zip::kZip64LocatorSize || !locator.starts_with(zip::kZip64LocatorSignature)) return records;
    const uint64_t stated = ReadLittleEndian<uint64_t>(locator, kLocatorRecordAt);
    astray = true;
    for (const uint64_t at : {stated, locatorAt - std::min<uint64_t>(locatorAt, zip::kZip64EndSize)}) {
        const std::string_view record = file.Read(at, zip::kZip64EndSize);
        if (at >= locatorAt || record.size() < zip::kZip64EndSize || !record.starts_with(zip::kZip64EndSignature))
            continue;
        if (at == stated) astray = false;
        if (!records.empty() && records.front().end == at) continue;
        records.push_back({.offset = ReadLittleEndian<uint64_t>(record, kZip64DirectoryOffsetAt),
                           .size = ReadLittleEndian<uint64_t>(record, kZip64DirectorySizeAt),
                           .end = at,
                           .entries = ReadLittleEndian<uint64_t>(record, kZip64EntriesAt),
                           .zip64 = true,
                           .otherParts = ReadLittleEndian<uint32_t>(locator, kLocatorDiskAt) != 0 ||
                                         ReadLittleEndian<uint64_t>(record, kZip64EntriesHereAt) !=
                                             ReadLittleEndian<uint64_t>(record, kZip64EntriesAt)});
    }
    return records;
}

bool StartsADirectory(FileWindow& file, uint64_t offset, uint64_t size, uint64_t end) {
    if (offset > end || size > end - offset) return false;
    return size == 0 || file.Read(offset, zip::kEntrySignature.size()) == zip::kEntrySignature;
}

// The directories that a record could name: right before it, and at the offset that it gives, in this order.
std::vector<ZipDirectoryPlace> DirectoriesNamed(FileWindow& file, const Named& named, uint64_t endRecord) {
    std::vector<ZipDirectoryPlace> places;
    if (named.size <= named.end && StartsADirectory(file, named.end - named.size, named.size, named.end)) {
        const uint64_t offset = named.end - named.size;
        places.push_back({.offset = offset,
                          .size = named.size,
                          .shift = static_cast<int64_t>(offset - named.offset),
                          .endRecord = endRecord,
                          .entries = named.entries,
                          .zip64 = named.zip64});
    }
    if ((places.empty() || places.front().shift != 0) && StartsADirectory(file, named.offset, named.size, named.end)) {
        places.push_back({.offset = named.offset,
                          .size = named.size,
                          .endRecord = endRecord,
                          .entries = named.entries,
                          .zip64 = named.zip64});
    }
    return places;
}

}  // namespace

// Where the directory ends at the record, that place stands, whatever offset the record gives: an archive behind other
// bytes may count its offsets from its own start, and the offset may lead into the archive before it. Other readers
// take the offset as it stands, the other zip64 record, or the end record's own figures beside a zip64 record: where
// that leads to another directory of entries, the directory taken is not the only one.
std::optional<ZipDirectoryPlace> FindZipDirectory(const FileTail& tail) {
    const std::optional<uint64_t> endRecord = FindLastEndRecord(tail);
    if (!endRecord) return std::nullopt;
    FileWindow file(tail);
    const std::string record(file.Read(*endRecord, zip::kEndSize));
    bool locatorAstray = false;
    std::vector<Named> records = Zip64Records(file, *endRecord, locatorAstray);
    // Beside a zip64 record, some readers still take the record's own figures wherever they are not the marks that
    // send a reader to it.
    const Named own{.offset = ReadLittleEndian<uint32_t>(record, kEndDirectoryOffsetAt),
                    .size = ReadLittleEndian<uint32_t>(record, kEndDirectorySizeAt),
                    .end = *endRecord,
                    .entries = ReadLittleEndian<uint16_t>(record, kEndEntriesAt)};
    // Where a zip64 record stands, it tells whether the archive is a part of a split one.
    const bool otherParts = records.empty() ? NamesOtherParts(record) : records.front().otherParts;
    if (records.empty() || (own.offset != zip::kUnknown32 && own.size != zip::kUnknown32)) records.push_back(own);
    std::vector<ZipDirectoryPlace> places;
    for (const Named& named : records) {
        for (const ZipDirectoryPlace& place : DirectoriesNamed(file, named, *endRecord)) places.push_back(place);
    }
    if (places.empty()) return std::nullopt;
    ZipDirectoryPlace taken = places.front();
    taken.namesOtherParts = otherParts;
    taken.mayBeRefused = locatorAstray || tail.FileSize() - *endRecord - zip::kEndSize <
                                              ReadLittleEndian<uint16_t>(record, kEndCommentSizeAt);
    taken.othersNamed = std::ranges::any_of(places, [&](const ZipDirectoryPlace& other) {
        return other.size != 0 && (other.offset != taken.offset || other.size != taken.size);
    });
    return taken;
}

namespace {

// The real sizes and offset stand in a zip64 field where the record's own say 0xffffffff, in this order, and then the
// disk where the record's says 0xffff. A field that lacks one leaves the record's own. Whether the field holds all
// that the record leaves to it.
bool ApplyZip64Field(std::string_view extra, uint16_t disk, ZipDirectoryEntry& entry) {
    const std::optional<std::string_view> field = zip::FindExtraField(extra, zip::kZip64Field);
    size_t at = 0;
    for (uint64_t* value : {&entry.size, &entry.compressedSize, &entry.localOffset}) {
        if (*value != zip::kUnknown32) continue;
        if (!field || at + 8 > field->size()) return false;
        *value = ReadLittleEndian<uint64_t>(*field, at);
        at += 8;
        entry.zip64 = true;
    }
    return disk != 0xffff || (field && at + 4 <= field->size());
}

uint64_t Shifted(uint64_t offset, int64_t shift) { return offset + static_cast<uint64_t>(shift); }

}  // namespace

ZipDirectoryWalk::ZipDirectoryWalk(const FileTail& file, const ZipDirectoryPlace& place)
    : file_(file, kDirectoryFetch), place_(place), at_(place.offset) {}

std::optional<ZipDirectoryEntry> ZipDirectoryWalk::Next() {
    const uint64_t end = place_.offset + place_.size;
    if (at_ >= end || stoppedShort_) return std::nullopt;
    const auto stop = [&]() -> std::optional<ZipDirectoryEntry> {
        stoppedShort_ = true;
        return std::nullopt;
    };
    const std::string_view fixed = file_.Read(at_, zip::kEntrySize);
    if (end - at_ < zip::kEntrySize || fixed.size() < zip::kEntrySize || !fixed.starts_with(zip::kEntrySignature))
        return stop();
    const size_t nameSize = ReadLittleEndian<uint16_t>(fixed, kNameSizeAt);
    const size_t extraSize = ReadLittleEndian<uint16_t>(fixed, kExtraSizeAt);
    const size_t commentSize = ReadLittleEndian<uint16_t>(fixed, kCommentSizeAt);
    const size_t size = zip::kEntrySize + nameSize + extraSize + commentSize;
    const std::string_view record = file_.Read(at_, size);
    if (end - at_ < size || record.size() < size) return stop();

    ZipDirectoryEntry entry{.flags = ReadLittleEndian<uint16_t>(record, kFlagsAt),
                            .method = ReadLittleEndian<uint16_t>(record, kMethodAt),
                            .crc = ReadLittleEndian<uint32_t>(record, kCrcAt),
                            .compressedSize = ReadLittleEndian<uint32_t>(record, kCompressedSizeAt),
                            .size = ReadLittleEndian<uint32_t>(record, kSizeAt),
                            .localOffset = ReadLittleEndian<uint32_t>(record, kLocalOffsetAt),
                            .versionNeeded = ReadLittleEndian<uint16_t>(record, kVersionNeededAt),
                            .modified = ReadLittleEndian<uint32_t>(record, kModifiedAt)};
    const std::string_view name = record.substr(zip::kEntrySize, nameSize);
    entry.rawName = name;
    const std::string_view extra = record.substr(zip::kEntrySize + nameSize, extraSize);
    const bool zip64Whole = ApplyZip64Field(extra, ReadLittleEndian<uint16_t>(record, kDiskAt), entry);
    if (entry.method == zip::kAesEncrypted) entry.aesMethod = zip::AesMethod(extra);
    entry.wellFormed = zip::ExtraFieldsAreWhole(extra) && zip64Whole &&
                       (entry.method != zip::kAesEncrypted || entry.aesMethod.has_value());
    entry.localOffset = Shifted(entry.localOffset, place_.shift);
    entry.name = ZipEntryName(name, extra, entry.flags);
    at_ += size;
    return entry;
}

}  // namespace kwb
