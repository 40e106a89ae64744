#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "av/update_index.hpp"
#include "kwb/io/file_system.hpp"

namespace VORNSDK {

// Whether a download has the size and the digest that the index promises. Only the full archive's size may be left out.
bool IsIntactIncrement(std::string_view archive, const UpdateEntry& entry);
bool IsIntactFullArchive(std::string_view archive, const UpdateEntry& entry);

struct Unpacking {
    std::string folder{};       // Ends with "/".
    std::string spoolFolder{};  // For the temporary copy of the archive.
};

// The entries of a zip archive as files, of which those that are still in their place go with this object. Each is
// created afresh as "<entry>.<hex>.tmp", so that engines that share the folder never write into each other's files.
class UnpackedArchive {
public:
    // Throws CFile::CException unless every entry was written in full, and for a name that is no plain file name.
    UnpackedArchive(std::string_view archive, Unpacking unpacking);

    const std::set<std::string>& Names() const { return names_; }

    // Empty when there was no such entry.
    std::string PathOf(const std::string& name) const;

private:
    const Unpacking unpacking_;
    std::set<std::string> names_;
    std::map<std::string, kwb::CFileRemover> files_;
};

}  // namespace VORNSDK
