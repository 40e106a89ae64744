#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kwb/archive/file_window.hpp"
#include "kwb/archive/zip_directory.hpp"

namespace kwb {

// What of an archive its directory accounts for: each entry from its local header to the end of its data. Other zip
// readers may choose another end record, or find entries through local headers that no directory names; a local
// header or an end record that lies outside these spans is one through which some reader may list what this one does
// not; a copy of the end record taken is not.
// Entries that follow each other make one span; others keep 16 bytes each, a third of what a record takes at the least.
class ZipCoverage {
public:
    // The extra fields of local headers are read up to this many times the archive's size, all entries together;
    // past it, the archive counts as inconsistent.
    static constexpr uint64_t kLocalExtraReadsPerByte = 1;

    explicit ZipCoverage(const ZipDirectoryPlace& place) : place_(place), inconsistent_(place.mayBeRefused) {}

    // Reads the entry's local header to learn where its data ends. Data that would run into the directory ends at its
    // start; an entry that lies past it covers its header alone.
    void Add(FileWindow& file, const ZipDirectoryEntry& entry);

    // The directory held this many entries. A count of its end record that says otherwise makes a reader that weighs
    // the end records of the tail against each other refuse it.
    void CountEntries(uint64_t entries);

    // Whether the file holds a local header or an end record outside the spans, the end record that names the directory
    // and copies of it aside. Where an entry is inconsistent, or the end record may be refused, a reader that weighs
    // the end records of the tail against each other may take another, so there an end record inside an entry's data
    // counts too; and where an entry's moved offset leads to no local header but its offset as the directory gives it
    // does, so does that header, which a reader that then takes the offsets as they stand reads. Reads the whole file
    // once.
    bool FindsStrayRecord(const FileTail& file);

private:
    ZipDirectoryPlace place_;
    std::vector<std::pair<uint64_t, uint64_t>> spans_;
    // An entry's local header does not repeat what its record says, or its data runs into the directory; or the end
    // record may be refused (see ZipDirectoryPlace), or counts other entries than the directory holds.
    bool inconsistent_ = false;
    uint64_t localExtraRead_ = 0;  // bytes of the extra fields of local headers
    bool unmovedHeader_ = false;   // a local header that only an entry's offset as the directory gives it leads to
};

}  // namespace kwb
