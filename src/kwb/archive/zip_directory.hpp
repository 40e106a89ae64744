#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kwb/archive/file_window.hpp"

namespace kwb {

// Where the directory of an archive lies. An archive behind other bytes, such as a program that unpacks it or another
// archive, may count its offsets from its own start; they are then moved by `shift` to where the bytes lie.
struct ZipDirectoryPlace {
    uint64_t offset = 0;  // in the file
    uint64_t size = 0;
    int64_t shift = 0;
    uint64_t endRecord = 0;  // where the end record that names it starts
    // The entries that the record counts in it, and whether a zip64 record counts them: an end record's own 16 bits
    // may count them but for multiples of 65,536, as some writers do when there are more.
    uint64_t entries = 0;
    bool zip64 = false;
    // The archive is one part of an archive split into several files: the records name other parts, where its
    // entries lie, and those are not here to be read.
    bool namesOtherParts = false;
    // Another reading of the end records names another directory of entries: at the offset that the record gives
    // where this one lies right before it, through the other of two zip64 records, or through the end record's own
    // figures beside a zip64 record.
    bool othersNamed = false;
    // The comment that the end record gives runs past the file, or its zip64 locator names no zip64 record: a reader
    // that weighs the end records of the tail against each other refuses the record, and may take another.
    bool mayBeRefused = false;
};

// The directory that the last end record of the archive's tail names: right before the record (or its zip64 record),
// where an archive that stands alone has it and one behind other bytes too, or else at the offset that the record
// gives, bytes between them. Nothing when the tail holds no end record, or the last names no directory. Throws
// KWBExcep when the file cannot be read.
std::optional<ZipDirectoryPlace> FindZipDirectory(const FileTail& file);

// An entry of a central directory.
struct ZipDirectoryEntry {
    std::string name;  // as listed: see ZipEntryName
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t localOffset = 0;  // in the file
    bool zip64 = false;        // its sizes came from a zip64 field
    // What its local header should repeat.
    std::string rawName;
    uint16_t versionNeeded = 0;
    uint32_t modified = 0;              // time and date
    std::optional<uint16_t> aesMethod;  // the method that its AES field names
    // Its extra fields read whole and hold what its figures and method leave to them: a reader that finds otherwise
    // may refuse the record, and with it the directory.
    bool wellFormed = true;
};

// Reads the entries of a directory one after the other, holding one record at a time. For one thread at a time.
class ZipDirectoryWalk {
public:
    ZipDirectoryWalk(const FileTail& file, const ZipDirectoryPlace& place);

    // The next entry; nothing at the end of the directory, or at a record that cannot be read, which ends the walk.
    std::optional<ZipDirectoryEntry> Next();
    // Whether the walk ended before the directory did, at a record that is damaged or runs past it.
    bool StoppedShort() const { return stoppedShort_; }

private:
    FileWindow file_;
    ZipDirectoryPlace place_;
    uint64_t at_;
    bool stoppedShort_ = false;
};

}  // namespace kwb
