#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

class FileBlocks;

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

// Reads a file at given offsets, keeping the bytes of the last few reads, so that records that follow each other cost
// one system call for many, and so do records that take turns between a few places; what the tail holds costs none. A
// read fetches more than it needs only on credit that reads earn by finding their bytes already kept, or by going on
// past a window or back before one: records read in an order of a sender's choosing cost about their own bytes, and
// all reads together fetch no more than they are given, the file's size, and `fetch` besides, and what blocks that
// they share keep, each block once. For one thread at a time.
class FileWindow {
public:
    // A read at, just behind or just before the bytes of a window fetches up to `fetch` on credit, one elsewhere up to
    // this much.
    static constexpr size_t kDefaultFetch = 4096;
    static constexpr size_t kJumpFetch = 256;
    static constexpr size_t kWindows = 4;

    // A read whose bytes `blocks` keep takes them from there, and one that does not go on from a window (it jumps, or
    // reaches back to one) has them kept there while they may be, if blocks are given; they must outlive the window.
    explicit FileWindow(const FileTail& file, size_t fetch = kDefaultFetch, FileBlocks* blocks = nullptr)
        : file_(file), fetch_(fetch), credit_(fetch), passing_(file.FileSize()), blocks_(blocks) {}

    // The bytes at `offset`, fewer than `count` where the file ends. Throws KWBExcep when the file cannot be read.
    // The view lasts until the next call.
    std::string_view Read(uint64_t offset, size_t count);

    uint64_t FileSize() const { return file_.FileSize(); }

private:
    struct Window {
        std::string bytes;
        uint64_t start = 0;
        uint64_t lastUse = 0;
    };

    bool GoesOnFrom(const Window& window, uint64_t offset) const;
    bool ReachesBackTo(const Window& window, uint64_t offset, size_t count) const;
    Window& Fetch(uint64_t offset, size_t count);

    const FileTail& file_;
    size_t fetch_;
    uint64_t credit_;   // of bytes that may be fetched beyond what reads ask for
    uint64_t passing_;  // of credit that windows passed over may still give
    Window windows_[kWindows];
    uint64_t reads_ = 0;
    FileBlocks* blocks_;
    std::string joined_;  // bytes of two blocks that a read straddles
};

// Reads `count` bytes at `offset` into `buffer`, fewer where the file ends. Throws KWBExcep when it cannot.
size_t ReadAt(int descriptor, uint64_t offset, char* buffer, size_t count);

}  // namespace kwb
