#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kwb {

// How far from the end of an archive libzip looks for its end record: the longest comment, the record and a zip64
// locator.
inline constexpr size_t kZipTailSize = 65536 + 22 + 20;

// A central directory that an end record names.
struct ZipDirectorySpan {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t entries = 0;  // as the record counts them
    bool zip64 = false;
};

// What libzip would make of the end records in an archive's tail.
struct EndRecordSurvey {
    // Signatures that libzip need not see: records that it would refuse, and copies of one seen before. Hiding them
    // changes nothing of what it lists, but for a directory whose copies are all that it has: alone, it is listed
    // without being checked. None is needless once one lies in what libzip reads of a directory that it may take, such
    // as a name or a length, or anywhere when it weighs several: hiding that one would change what is listed.
    std::vector<size_t> needless;
    // The directories that libzip reads for the records that stay shown to it, in its order: those that pass its
    // checks of an end record. It weighs those that it reads without fault against each other when there are several.
    std::vector<ZipDirectorySpan> read;
};

EndRecordSurvey SurveyEndRecords(std::string_view archive);

}  // namespace kwb
