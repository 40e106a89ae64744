#include "standins/downloads/zip_builder.hpp"

#include <zlib.h>

#include <cstdint>

namespace standin {
namespace {

std::string U16(size_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }

std::string U32(size_t value) { return U16(value) + U16(value >> 16); }

const Bytef* Bytes(const std::string& text) { return reinterpret_cast<const Bytef*>(text.data()); }

// A zlib stream without its two bytes of header and four of checksum.
std::string Deflate(const std::string& content) {
    uLongf size = compressBound(content.size());
    std::string stream(size, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &size, Bytes(content), content.size());
    return stream.substr(2, size - 6);
}

// What an entry's local header and its directory record have in common.
std::string Describe(const ZipEntry& entry, size_t storedSize) {
    const std::string version = U16(20), flags = U16(0), timeAndDate = U32(0), extraLength = U16(0);
    return version + flags + U16(entry.deflated ? Z_DEFLATED : 0) + timeAndDate +
           U32(crc32_z(0, Bytes(entry.content), entry.content.size())) + U32(storedSize) + U32(entry.content.size()) +
           U16(entry.name.size()) + extraLength;
}

}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries) {
    const std::string madeBy = U16(20), commentDiskAndAttributes(10, '\0'), disks = U32(0), commentLength = U16(0);
    std::string files;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        const std::string stored = entry.deflated ? Deflate(entry.content) : entry.content;
        const std::string description = Describe(entry, stored.size());
        directory += "PK\x01\x02" + madeBy + description + commentDiskAndAttributes + U32(files.size()) + entry.name;
        files += "PK\x03\x04" + description + entry.name + stored;
    }
    return files + directory + "PK\x05\x06" + disks + U16(entries.size()) + U16(entries.size()) +
           U32(directory.size()) + U32(files.size()) + commentLength;
}

}  // namespace standin
