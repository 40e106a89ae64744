#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Archives of shapes that no writer makes, built from those of standin::MakeZip.
namespace test {

// An end record without a comment.
std::string ZipEndRecord(size_t entries, size_t directorySize, size_t directoryOffset);

// Where the directory of an archive made by MakeZip starts, and its records in order.
size_t ZipDirectoryOffset(const std::string& zip);
std::vector<std::string> ZipDirectoryRecords(const std::string& zip);

// The archive followed by a directory of these records and the end record that names it.
std::string WithZipDirectory(const std::string& zip, const std::vector<std::string>& records);

// An archive of entries that take 47 bytes of the directory each, with end records behind it that name the last so
// many of its entries as directories of their own, `directories` in all.
std::string ZipWithShorterDirectories(size_t entries, size_t directories);

// Shapes that cost some zip readers far more than their size, each at a scale of its own.

// One local header with `fields` empty extra fields of different ids, and two directories behind it of `entries`
// entries each that all point at it and carry one extra field of their own.
std::string ZipWeighingExtraFields(size_t entries, size_t fields);

// A directory of `entries` entries with `fields` empty extra fields each, all pointing at one local header.
std::string ZipOfDirectoryExtraFields(size_t entries, size_t fields);

// `headers` local headers in a row, each with an extra-field block that runs over those behind it and then over
// `fields` empty fields, and two directories behind them whose entries point at one header each.
std::string ZipOfOverlappingLocalHeaders(size_t headers, size_t fields);

// An archive of `entries` entries of `data` whose directory lies before the tail, with a second end record that names
// it without its first entry, and `overruns` more behind that name it as one entry in 45 bytes, which a reader may
// read on past, up to the end of the directory.
std::string ZipOfDirectoriesReadPastTheirEnd(size_t entries, size_t overruns, const std::string& data = "MZ");

// One local header with `fields` empty extra fields and three bytes that end its block wrongly, and `directories`
// directories of one entry that point at it, each named by an end record of its own.
std::string ZipOfDirectoriesOverARefusedHeader(size_t directories, size_t fields);

// `entries` entries that all point at one local header, whose deflate stream holds `blocks` empty stored blocks.
std::string ZipSharingOneStream(size_t entries, size_t blocks);

// 2 to the power of `bits` different names that a hash that multiplies by 33 and adds each byte gives alike, each
// after `start`.
std::string ZipOfNamesSharingAHash(size_t bits, const std::string& start = "");

// An archive of two entries with `records` end records behind it that each count one entry less than its directory
// holds.
std::string ZipOfMiscountingEndRecords(size_t records);

// `entries` entries that take turns between two local headers with an entry of `gap` bytes between them, the later
// header first, and that entry last.
std::string ZipOfEntriesTakingTurns(size_t entries, size_t gap);

// `entries` folders that take turns among `headers` local headers, the one after a folder's header `stride` headers
// further on (round to the first), a file of `gap` bytes between each header and the next, and those files last.
std::string ZipOfFoldersTakingTurns(size_t entries, size_t headers, size_t gap, size_t stride = 1);

// An archive of `entries` entries of `data` whose directory lists them in another order than their data lies.
std::string ZipOfShuffledEntries(size_t entries, const std::string& data = "MZ");

// An archive of `entries` entries named `name` of `data`, its directory in an order that `seed` draws at random.
std::string ZipOfEntriesInRandomOrder(size_t entries, const std::string& name, const std::string& data,
                                      uint32_t seed = 1);

// `entries` directory records of an empty file, all pointing at one local header.
std::string ZipOfEmptyRecords(size_t entries);

// An archive of these entries, each compressed with bzip2 in blocks of 900 kB; where `spoilt` is given, the byte there
// of each stream is turned over.
std::string ZipOfBzip2Entries(const std::vector<std::pair<std::string, std::string>>& entries,
                              std::optional<size_t> spoilt = std::nullopt);

// `entries` entries of one bzip2 stream of a whole block whose start lies past the block's end, which a decoder
// learns only once it has decoded the block.
std::string ZipOfDamagedBzip2Blocks(size_t entries);

}  // namespace test
