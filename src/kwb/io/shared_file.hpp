#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kwb {

// The whole content of a file, read into memory. The file is read each time, and a reader in this process that finds
// the very bytes that someone still holds is given that content rather than a second copy; so a file written since,
// in place or by renaming over it, and whatever its times say, gives what it holds now. As nothing is mapped, whatever
// happens to the file later cannot reach those who hold its content.
// A read that met a writer, which changed the file's size or modification time meanwhile, is made again a few times.
// Throws CFile::CException when the file cannot be opened or read, is no plain file (a directory, a device), holds more
// than `maxSize` bytes, or changes during each of those reads (EAGAIN).
std::shared_ptr<const std::string> ReadSharedFile(std::string_view path, uint64_t maxSize);

}  // namespace kwb
