#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
// lasts until the next call. For one thread at a time.
class FileBlocks {
public:
    static constexpr size_t kBlockSize = 4096;
    // Blocks take no more than the file, and this much at the most.
    static constexpr uint64_t kMaxKept = 32 << 20;

    explicit FileBlocks(const FileTail& file);

    // The bytes at `offset`, fewer than `count` where the file ends, where they lie within two blocks that are kept or
    // may still be. Nothing where they do not. Throws KWBExcep when the file cannot be read.
    std::optional<std::string_view> Read(uint64_t offset, size_t count);
    // The same where the blocks are kept already, which costs no read of the file.
    std::optional<std::string_view> ReadKept(uint64_t offset, size_t count);

private:
    std::optional<std::string_view> Read(uint64_t offset, size_t count, bool keptOnly);
    const std::string* Block(uint64_t index, bool keptOnly);

    const FileTail& file_;
    uint64_t room_;                 // of bytes that blocks may still take
    std::vector<uint32_t> places_;  // of each block of the file among those kept, counted from 1; 0 where not kept
    std::deque<std::string> kept_;
    std::string straddling_;
};

}  // namespace kwb
