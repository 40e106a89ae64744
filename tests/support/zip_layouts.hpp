#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Archives whose tails hold more than one directory, built from those of standin::MakeZip.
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

}  // namespace test
