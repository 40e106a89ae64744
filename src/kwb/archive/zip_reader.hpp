#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kwb/archive/file_blocks.hpp"
#include "kwb/archive/file_window.hpp"
#include "kwb/archive/zip_directory.hpp"
#include "kwb/archive/zip_entry_data.hpp"

namespace kwb {

// Reads a zip archive through a descriptor: its directory as the last end record of its tail names it, one entry at a
// time, and the data of each entry from its local header. Memory stays the same whatever the number of entries, and
// the work grows with the size of the archive. Every failure throws KWBExcep. The file must not change meanwhile. For
// one thread at a time.
//
// Zip readers disagree where an archive holds more than one directory could account for: several end records,
// directories that leave out local headers, archives one behind the other. This one lists the directory that it
// takes, and tells through LeavesSomethingOut() when any other reader could list an entry that it does not.
class ZipReader {
public:
    // The entries of an archive together may read this many times its size of compressed data, and this much more.
    static constexpr uint64_t kDataReadsPerByte = 4;
    static constexpr uint64_t kDataReadAllowance = 1 << 20;

    // Reads the archive through `descriptor`, which stays the caller's and must stay open while the reader lives.
    explicit ZipReader(int descriptor);
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The entries in the directory's order. Names come from outside: they may repeat, and may be any path.
    std::optional<ZipDirectoryEntry> NextEntry();

    // The data of an entry that NextEntry() gave. Only the entry opened last may be read.
    ZipEntryData OpenEntry(const ZipDirectoryEntry& entry);

    // Whether the entries have read all the data that the budget allows: every entry opened from now on throws.
    bool DataBudgetSpent() const { return budget_.spent; }

    // Whether the archive holds what its directory does not account for, or could not be read whole: a local header
    // or an end record outside the entries' data, a directory that ends at a damaged record or right before another
    // record, an end record that names no directory beside others, end records that name another directory too, a
    // part of a split archive, or entries that read more data than the budget. Walks the directory again, and reads
    // the whole file.
    bool LeavesSomethingOut();

private:
    FileTail file_;
    std::optional<ZipDirectoryPlace> place_;  // none where only a last end record that names nothing is found
    std::optional<ZipDirectoryWalk> walk_;
    FileBlocks blocks_;   // of local headers read out of order, by both walks
    FileWindow entries_;  // the local headers and data of the entries opened
    ZipDataBudget budget_;
};

}  // namespace kwb
