#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kwb/archive/zip_end_records.hpp"

namespace kwb {

// An entry of a central directory, read as libzip reads it. The views point into the archive.
struct ZipDirectoryEntry {
    std::string_view name;
    std::string_view extraFields;
    uint16_t flags = 0;
    uint32_t extraFieldCount = 0;
    uint64_t compressedSize = 0;
    uint64_t localOffset = 0;
};

// The entries that libzip reads of a directory, in order, up to the first that it refuses.
struct ZipDirectoryReading {
    std::vector<ZipDirectoryEntry> entries;
    uint64_t bytesRead = 0;
    // Whether libzip takes the directory: it reads to its end, and finds as many entries as the record counts (or
    // 65,536 times more, for a record that cannot count them all).
    bool whole = false;
};

ZipDirectoryReading ReadZipDirectory(std::string_view archive, const ZipDirectorySpan& directory);

// The fields of an extra-field block, which libzip makes a node of each. Nothing for a block that it refuses: one with
// a field that runs past it, or that ends in bytes other than up to three zeros.
std::optional<uint32_t> CountExtraFields(std::string_view block);

// The data of the first field with this id.
std::optional<std::string_view> FindExtraField(std::string_view block, uint16_t id);

// The local header at `offset`: its length and the fields of its extra-field block. Nothing where libzip would find
// none. A header whose block libzip refuses still costs it the fields before the fault.
struct ZipLocalHeader {
    uint64_t size = 0;
    uint32_t extraFieldCount = 0;
    bool refused = false;
};
std::optional<ZipLocalHeader> ReadLocalHeader(std::string_view archive, uint64_t offset);

}  // namespace kwb
