#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kwb {

// How far from the end of an archive libzip looks for its end record: the longest comment, the record and a zip64
// locator.
inline constexpr size_t kZipTailSize = 65536 + 22 + 20;

// Given more than one end record, libzip reads the directory that each names and checks it against the local headers,
// keeping the one that covers most of the archive. That costs a few microseconds per directory and entry, and a message
// can hold many archives. Past this product of directories and entries, each 46 bytes of a directory counting as one
// entry, the archive is refused as inconsistent.
inline constexpr uint64_t kMaxEndRecordWeighing = 256;

// What libzip would make of the end records in an archive's tail.
struct EndRecordSurvey {
    // Signatures that libzip need not see: records that it would refuse, and copies of one seen before. Hiding them
    // changes nothing of what it lists, but for a directory whose copies are all that it has: alone, it is listed
    // without being checked. None is needless once one lies in what libzip reads of a directory that it may take, such
    // as a name or a length, or anywhere when it weighs several: hiding that one would change what is listed.
    std::vector<size_t> needless;
    // The directories that it would weigh, every record that stays shown to it counting as one, times the entries of
    // the largest; 0 when it has only one to take.
    uint64_t weighing = 0;
};

EndRecordSurvey SurveyEndRecords(std::string_view archive);

}  // namespace kwb
