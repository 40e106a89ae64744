#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/archive/file_window.hpp"

namespace kwb {

// The blocks of a file that reads jumping about it have fetched, kept once read: records that a directory lists in
// an order of its own, each far from the last, then cost one read of a block for all of those that lie in it, however
// they are ordered. What is kept grows with what is read, up to a bound: reads beyond it are left to the caller.
// Nothing is ever let go, so a view lasts as long as the blocks, but for one of bytes that straddle two blocks, which
// are joined in the caller's `joined` and last as long as it is left alone. For one thread at a time.
class FileBlocks {
public:
    static constexpr size_t kBlockSize = 4096;
    // The blocks kept add up to no more than the file, and to this much at the most; their stores may take up to one
    // store's worth more.
    static constexpr uint64_t kMaxKept = 64 << 20;

    explicit FileBlocks(const FileTail& file);

    // The bytes at `offset`, fewer than `count` where the file ends, where they lie within two blocks that are kept or
    // may still be. Nothing where they do not. Throws KWBExcep when the file cannot be read.
    std::optional<std::string_view> Read(uint64_t offset, size_t count, std::string& joined);
    // The same where the blocks are kept already, which costs no read of the file.
    std::optional<std::string_view> ReadKept(uint64_t offset, size_t count, std::string& joined);

private:
    // Blocks are kept in stores that grow with what is kept, up to this many blocks each.
    static constexpr size_t kFirstStoreBlocks = 16;
    static constexpr size_t kFullStoreBlocks = 256;

    std::optional<std::string_view> Read(uint64_t offset, size_t count, std::string& joined, bool keptOnly);
    // The bytes of a block: kBlockSize, fewer at the end of the file.
    const char* Block(uint64_t index, bool keptOnly);
    size_t SizeOf(uint64_t index) const;

    const FileTail& file_;
    uint64_t room_;                    // of bytes that blocks may still take
    std::vector<const char*> blocks_;  // where each block of the file is kept, if it is
    std::vector<std::unique_ptr<char[]>> stores_;
    size_t storeUsed_ = 0;  // blocks of the last store
    size_t storeSize_ = 0;  // in blocks
    size_t keptBlocks_ = 0;
};

}  // namespace kwb
