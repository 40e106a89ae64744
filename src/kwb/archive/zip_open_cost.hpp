#pragma once

#include <cstdint>
#include <string_view>

#include "kwb/archive/zip_end_records.hpp"

namespace kwb {

// What opening an archive costs libzip, and reading each of its entries once, grows with the archive's size, but for
// a few shapes that no archive writer makes. Past these bounds, each far above what a real archive needs, the
// archive is refused as inconsistent.

// A message may hold a thousand archives, so each bound grows with the archive's size or its entries, from an allowance
// that costs a small archive about as much as listing a hundred entries.

// Given several end records, libzip reads the directory of each and checks the local header of every entry of those
// it could take, merging the extra fields of both into a list that it searches once for each field it adds. Its
// work here counts each byte of directory and local header that it reads and each field compared in a merge, which
// takes about two nanoseconds, and each entry that it reads of a directory or checks against its local header, which
// takes about a microsecond: it makes the entry and its name, and reads through its source's layers. The work may
// come to an allowance, so much for each byte of the archive, and four entries for each entry of the largest directory
// that it could take: listing an ordinary zip reads each entry once, and a second whole copy of a directory, or a zip
// behind another, costs it five and three. A directory of small files would otherwise pay for them in bytes it does
// not have.
inline constexpr uint64_t kZipWeighingAllowance = 65536;
inline constexpr uint64_t kZipWeighingPerByte = 8;
inline constexpr uint64_t kZipWeighingPerEntry = 512;
inline constexpr uint64_t kZipWeighingPerListedEntry = 4 * kZipWeighingPerEntry;
// libzip makes a node of every extra field that it reads, central or merged from a local header: about eight times
// the four bytes that an empty one takes in the archive, and fifty nanoseconds. A directory may have this many, and
// so many for each entry.
inline constexpr uint64_t kZipExtraFieldAllowance = 1024;
inline constexpr uint64_t kZipExtraFieldsPerEntry = 8;
// libzip enters each name in a table whose chains hold every name that falls into one slot. Entering the names of a
// directory may compare this many entries of its chains, and so many for each entry.
inline constexpr uint64_t kZipNameComparisonAllowance = 4096;
inline constexpr uint64_t kZipNameComparisonsPerEntry = 4;
// Each entry reads its compressed data from its local header on, up to its compressed size or the end of the archive,
// whether that writes anything or not. Entries that share data read it again: all of them together may read this many
// times the archive, and this much more.
inline constexpr uint64_t kZipDataReadsPerByte = 2;
inline constexpr uint64_t kZipDataReadAllowance = 64 << 10;

enum class ZipOpenCost { Ordinary, Weighing, ExtraFields, NameComparisons, DataReads };

// Which bound, if any, an archive with end records shown to libzip as surveyed goes past.
ZipOpenCost WeighZipOpening(std::string_view archive, const EndRecordSurvey& survey);

}  // namespace kwb
