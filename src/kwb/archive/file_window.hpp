#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// A file read through its descriptor, its last bytes read at once: an archive keeps its directory there, and a small
// archive all of it. Nothing is mapped, so a host under an address-space limit reads an archive as any other.
class FileTail {
public:
    static constexpr size_t kSize = 128 << 10;

    // Throws KWBExcep when the file cannot be looked at or read. The descriptor stays the caller's.
    explicit FileTail(int descriptor);

    int Descriptor() const { return descriptor_; }
    uint64_t FileSize() const { return fileSize_; }
    uint64_t Start() const { return fileSize_ - bytes_.size(); }
    std::string_view Bytes() const { return bytes_; }

private:
    int descriptor_;
    uint64_t fileSize_;
    std::string bytes_;
};

// Reads a file at given offsets, keeping the bytes of the last read, so that records that follow each other cost one
// system call for many; what the tail holds costs none. A read that jumps elsewhere fetches little, so that records
// read in an order of a sender's choosing cost about their own bytes. For one thread at a time.
class FileWindow {
public:
    // A read at or just behind the bytes kept fetches at least `fetch`, one elsewhere at least this much, unless the
    // file ends first.
    static constexpr size_t kDefaultFetch = 4096;
    static constexpr size_t kJumpFetch = 256;

    explicit FileWindow(const FileTail& file, size_t fetch = kDefaultFetch) : file_(file), fetch_(fetch) {}

    // The bytes at `offset`, fewer than `count` where the file ends. Throws KWBExcep when the file cannot be read.
    // The view lasts until the next call.
    std::string_view Read(uint64_t offset, size_t count);

    uint64_t FileSize() const { return file_.FileSize(); }

private:
    const FileTail& file_;
    size_t fetch_;
    std::string bytes_;
    uint64_t start_ = 0;
};

// Reads `count` bytes at `offset` into `buffer`, fewer where the file ends. Throws KWBExcep when it cannot.
size_t ReadAt(int descriptor, uint64_t offset, char* buffer, size_t count);

}  // namespace kwb
