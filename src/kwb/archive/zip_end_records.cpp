#include "kwb/archive/zip_end_records.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "kwb/base/little_endian.hpp"

namespace kwb {
namespace {

struct Record {
    std::string_view signature;
    size_t size;       // without the parts of varying length
    size_t pointerAt;  // where it holds the offset of the record that it leads to
};

constexpr Record kDirectoryEntry{"PK\x01\x02", 46, 42};
constexpr Record kEnd{"PK\x05\x06", 22, 16};
constexpr Record kZip64End{"PK\x06\x06", 56, 48};
constexpr Record kZip64Locator{"PK\x06\x07", 20, 8};  // stands right before the end record

// Where an end record holds its disk numbers, its directory's entry counts and size, and the length of its comment.
constexpr size_t kEndDisksAt = 4;
constexpr size_t kEndEntriesOnDiskAt = 8;
constexpr size_t kEndEntriesAt = 10;
constexpr size_t kEndDirectorySizeAt = 12;
constexpr size_t kEndCommentSizeAt = 20;
// The same in a zip64 end record, and the disk numbers of its locator as libzip reads them.
constexpr size_t kZip64EndDisksAt = 16;
constexpr size_t kZip64EndDiskAt = 20;
constexpr size_t kZip64EndEntriesOnDiskAt = 24;
constexpr size_t kZip64EndEntriesAt = 32;
constexpr size_t kLocatorDisksAt = 4;
constexpr size_t kLocatorEndDiskAt = 6;
constexpr size_t kZip64EndDirectorySizeAt = 40;

// Bytes of the archive, from `begin` up to `end`.
struct Span {
    uint64_t begin = 0;
    uint64_t end = 0;

    bool Holds(uint64_t offset) const { return begin <= offset && offset < end; }
};

// What an end record says of its directory.
struct Directory {
    std::string key;  // the bytes that libzip reads for it, but for the comment's length
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t entries = 0;
    std::vector<Span> records;  // the end record, and a zip64 locator and end record that it leads to
};

bool IsRecordAt(std::string_view archive, uint64_t offset, const Record& record) {
    return offset < archive.size() && archive.size() - offset >= record.size &&
           archive.substr(offset).starts_with(record.signature);
}

// libzip leaves room for a zip64 locator in front of the first record that it could find.
size_t FirstPossibleEnd(size_t archiveSize) {
    return archiveSize >= kZipTailSize ? archiveSize - kZipTailSize + kZip64Locator.size : 0;
}

std::optional<Directory> DirectoryOf(std::string_view archive, size_t end) {
    if (end < kZip64Locator.size || !IsRecordAt(archive, end - kZip64Locator.size, kZip64Locator)) {
        return Directory{.key = std::string(archive.substr(end, kEndCommentSizeAt)),
                         .offset = ReadLittleEndian<uint32_t>(archive, end + kEnd.pointerAt),
                         .size = ReadLittleEndian<uint32_t>(archive, end + kEndDirectorySizeAt),
                         .entries = ReadLittleEndian<uint16_t>(archive, end + kEndEntriesAt),
                         .records = {{end, end + kEnd.size}}};
    }
    const size_t locator = end - kZip64Locator.size;
    const auto zip64End = ReadLittleEndian<uint64_t>(archive, locator + kZip64Locator.pointerAt);
    if (!IsRecordAt(archive, zip64End, kZip64End)) return std::nullopt;
    return Directory{.key = std::string(archive.substr(locator, kZip64Locator.size + kEndCommentSizeAt)) +
                            std::string(archive.substr(zip64End, kZip64End.size)),
                     .offset = ReadLittleEndian<uint64_t>(archive, zip64End + kZip64End.pointerAt),
                     .size = ReadLittleEndian<uint64_t>(archive, zip64End + kZip64EndDirectorySizeAt),
                     .entries = ReadLittleEndian<uint64_t>(archive, zip64End + kZip64EndEntriesAt),
                     .records = {{locator, end + kEnd.size}, {zip64End, zip64End + kZip64End.size}}};
}

// The most entries that a directory of that size can hold. libzip reads as many as it finds, whatever the record
// counts, and refuses a record that counts more.
uint64_t RoomFor(const Directory& directory) { return directory.size / kDirectoryEntry.size; }

bool EndsBefore(const Directory& directory, size_t end) {
    return directory.offset <= end && directory.size <= end - directory.offset;
}

// libzip refuses a record that names a directory on another disk, or counts its entries on this disk apart from all
// of them. A zip64 record it reads through its locator, and a disk number of 0xffff there stands for the zip64 one.
bool IsOnOneDisk(std::string_view archive, size_t end) {
    if (end < kZip64Locator.size || !IsRecordAt(archive, end - kZip64Locator.size, kZip64Locator)) {
        return ReadLittleEndian<uint32_t>(archive, end + kEndDisksAt) == 0 &&
               ReadLittleEndian<uint16_t>(archive, end + kEndEntriesOnDiskAt) ==
                   ReadLittleEndian<uint16_t>(archive, end + kEndEntriesAt);
    }
    const size_t locator = end - kZip64Locator.size;
    const auto zip64End = ReadLittleEndian<uint64_t>(archive, locator + kZip64Locator.pointerAt);
    const auto diskOf = [&](size_t locatorField, size_t endField) {
        const uint32_t disk = ReadLittleEndian<uint16_t>(archive, locator + locatorField);
        return disk == 0xffff ? ReadLittleEndian<uint32_t>(archive, zip64End + endField) : disk;
    };
    return diskOf(kLocatorDisksAt, kZip64EndDisksAt) == 0 && diskOf(kLocatorEndDiskAt, kZip64EndDiskAt) == 0 &&
           zip64End + kZip64End.size <= locator &&
           ReadLittleEndian<uint64_t>(archive, zip64End + kZip64EndEntriesOnDiskAt) ==
               ReadLittleEndian<uint64_t>(archive, zip64End + kZip64EndEntriesAt);
}

bool IsZip64(const Directory& directory) { return directory.records.size() > 1; }

// libzip wants the directory of a zip64 record to end before that record, but measures from where the tail that it
// searched begins, so in an archive longer than that tail a directory may reach further.
bool EndsBeforeZip64Record(std::string_view archive, const Directory& directory) {
    const uint64_t tailStart = archive.size() - std::min(archive.size(), kZipTailSize);
    return EndsBefore(directory, tailStart + directory.records[1].begin);
}

// What libzip checks of a record before it reads the directory that it names: that its comment ends with the
// archive, that the directory lies on this disk and ends before the record, and that a zip64 record counts no more
// entries than the directory has room for.
bool IsReadable(std::string_view archive, size_t end, const Directory& directory) {
    const size_t commentSize = ReadLittleEndian<uint16_t>(archive, end + kEndCommentSizeAt);
    if (commentSize > archive.size() - end - kEnd.size || !IsOnOneDisk(archive, end)) return false;
    if (!EndsBefore(directory, end)) return false;
    return !IsZip64(directory) ||
           (EndsBeforeZip64Record(archive, directory) && directory.entries <= RoomFor(directory));
}

// Of a directory that it reads, libzip then refuses one that does not start with an entry or counts more entries than
// it holds. An empty directory it takes.
bool MayBeTaken(std::string_view archive, size_t end, const Directory& directory) {
    if (!IsReadable(archive, end, directory) || directory.entries > RoomFor(directory)) return false;
    return directory.size == 0 || IsRecordAt(archive, directory.offset, kDirectoryEntry);
}

ZipDirectorySpan SpanOf(const Directory& directory) {
    return {
        .offset = directory.offset, .size = directory.size, .entries = directory.entries, .zip64 = IsZip64(directory)};
}

// Hiding a signature changes a byte. libzip must read none of those for the directories that it may take: their records
// and entries, and when it weighs several, their local headers, which may lie anywhere before them.
bool HidingChangesWhatIsRead(size_t hidden, const std::vector<Span>& read, uint64_t taken) {
    return taken > 1 || std::ranges::any_of(read, [&](const Span& span) { return span.Holds(hidden); });
}

// The directory that libzip reads for the record at `end`, if it reads one.
std::optional<ZipDirectorySpan> DirectoryReadFor(std::string_view archive, size_t end) {
    const std::optional<Directory> directory = DirectoryOf(archive, end);
    if (!directory || !IsReadable(archive, end, *directory)) return std::nullopt;
    return SpanOf(*directory);
}

}  // namespace

EndRecordSurvey SurveyEndRecords(std::string_view archive) {
    EndRecordSurvey survey;
    std::unordered_set<std::string> named;
    std::vector<Span> read;
    size_t taken = 0;
    for (size_t end = FirstPossibleEnd(archive.size());
         (end = archive.find(kEnd.signature, end)) != archive.npos && IsRecordAt(archive, end, kEnd); ++end) {
        const std::optional<Directory> directory = DirectoryOf(archive, end);
        if (!directory || !MayBeTaken(archive, end, *directory) || !named.insert(directory->key).second) {
            survey.needless.push_back(end);
            continue;
        }
        read.insert(read.end(), directory->records.begin(), directory->records.end());
        read.push_back({directory->offset, directory->offset + directory->size});
        survey.read.push_back(SpanOf(*directory));
        ++taken;
    }
    // With none that it could take, it says why the last is of no use.
    if (taken == 0 && !survey.needless.empty()) {
        if (const auto directory = DirectoryReadFor(archive, survey.needless.back())) survey.read.push_back(*directory);
        survey.needless.pop_back();
    }
    // When one cannot be hidden, none is, so that it lists what it would have listed. It then reads them all.
    const auto changesWhatIsRead = [&](size_t at) { return HidingChangesWhatIsRead(at, read, taken); };
    if (std::ranges::any_of(survey.needless, changesWhatIsRead)) {
        survey.read.clear();
        for (size_t end = FirstPossibleEnd(archive.size());
             (end = archive.find(kEnd.signature, end)) != archive.npos && IsRecordAt(archive, end, kEnd); ++end) {
            if (const auto directory = DirectoryReadFor(archive, end)) survey.read.push_back(*directory);
        }
        survey.needless.clear();
    }
    return survey;
}

}  // namespace kwb
