#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// Reads a file at given offsets through a descriptor, keeping the bytes of the last read, so that records that follow
// each other cost one system call for many. A read that jumps elsewhere fetches little, so that records read in an
// order of a sender's choosing cost no more than their own bytes. Nothing is mapped, so a host under an address-space
// limit reads an archive as any other. For one thread at a time.
class FileWindow {
public:
    // A read at or just behind the bytes kept fetches at least `fetch`, one elsewhere at least this much, unless the
    // file ends first.
    static constexpr size_t kDefaultFetch = 4096;
    static constexpr size_t kJumpFetch = 256;

    FileWindow(int descriptor, uint64_t fileSize, size_t fetch = kDefaultFetch)
        : descriptor_(descriptor), fileSize_(fileSize), fetch_(fetch) {}

    // The bytes at `offset`, fewer than `count` where the file ends. Throws KWBExcep when the file cannot be read.
    // The view lasts until the next call.
    std::string_view Read(uint64_t offset, size_t count);

    uint64_t FileSize() const { return fileSize_; }

private:
    int descriptor_;
    uint64_t fileSize_;
    size_t fetch_;
    std::string bytes_;
    uint64_t start_ = 0;
};

// The size of the archive behind `descriptor`. Throws KWBExcep for one that cannot be looked at.
uint64_t SizeOfFile(int descriptor);

}  // namespace kwb
