#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kwb {

// The whole content of a file, read into memory. A reader in this process that asks for the same file while someone
// still holds its content is given that content rather than a copy; a file written since, in place or by renaming over
// it, is read afresh. As nothing is mapped, whatever happens to the file later cannot reach those who hold it.
// Throws CFile::CException when the file cannot be opened or read, is a directory, holds more than `maxSize` bytes, or
// changes while it is read.
std::shared_ptr<const std::string> ReadSharedFile(std::string_view path, uint64_t maxSize);

}  // namespace kwb
