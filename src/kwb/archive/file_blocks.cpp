/*
 * Serves reads from blocks of 4096 bytes, fetched on first use and found again by their index in
 * the file. A read is cut to the file's end, then takes one block or joins two. An empty view
 * means the offset is at or past the end; nothing at all means the caller must read for itself.
 */
#include "kwb/archive/file_blocks.hpp"

#include <algorithm>

namespace kwb {

FileBlocks::FileBlocks(const FileTail& file) : file_(file), room_(kMaxKept) {}

std::optional<std::string_view> FileBlocks::Read(uint64_t offset, size_t count, std::string& joined) {
    return Read(offset, count, joined, false);
}

std::optional<std::string_view> FileBlocks::ReadKept(uint64_t offset, size_t count, std::string& joined) {
    if (stores_.empty()) return std::nullopt;
    return Read(offset, count, joined, true);
}

std::optional<std::string_view> FileBlocks::Read(uint64_t offset, size_t count, std::string& joined, bool keptOnly) {
    const uint64_t fileSize = file_.FileSize();
    if (offset >= fileSize) return std::string_view();
    count = static_cast<size_t>(std::min<uint64_t>(count, fileSize - offset));
    // A read of at most one block's size touches two blocks at the most, which is all that the
    // code below handles.
    if (count > kBlockSize) return std::nullopt;
    const uint64_t first = offset / kBlockSize;
    const uint64_t last = (offset + count - 1) / kBlockSize;
    const char* block = Block(first, keptOnly);
    if (!block) return std::nullopt;
    const auto skipped = static_cast<size_t>(offset - first * kBlockSize);
    if (first == last) return std::string_view(block + skipped, count);
    const char* next = Block(last, keptOnly);
    if (!next) return std::nullopt;
    // A read of 10 bytes at 4090 takes 6 from block 0 and 4 from block 1.
    joined.assign(block + skipped, kBlockSize - skipped);
    joined.append(next, count - joined.size());
    return std::string_view(joined);
}

size_t FileBlocks::SizeOf(uint64_t index) const {
    return static_cast<size_t>(std::min<uint64_t>(kBlockSize, file_.FileSize() - index * kBlockSize));
}

const char* FileBlocks::Block(uint64_t index, bool keptOnly) {
    // Most archives are read without a jump, and have no need of places for blocks.
    if (blocks_.empty()) blocks_.resize(static_cast<size_t>((file_.FileSize() + kBlockSize - 1) / kBlockSize));
    const char*& block = blocks_[static_cast<size_t>(index)];
    if (block || keptOnly || room_ < kBlockSize) return block;
    if (storeUsed_ == storeSize_) {
        // Stores hold 16, 16, 32, 64, 128 and then 256 blocks each.
        storeSize_ = std::clamp(keptBlocks_, kFirstStoreBlocks, kFullStoreBlocks);
        stores_.push_back(std::make_unique_for_overwrite<char[]>(storeSize_ * kBlockSize));
        storeUsed_ = 0;
    }
    char* bytes = stores_.back().get() + storeUsed_ * kBlockSize;
    // A file that shrank meanwhile is left to the caller, who reads where its bytes end.
    const size_t size = SizeOf(index);
    // The place is counted as used only after a whole read, so a short or failed one leaves it for
    // the next block.
    if (ReadAt(file_.Descriptor(), index * kBlockSize, bytes, size) != size) return nullptr;
    ++storeUsed_;
    ++keptBlocks_;
    room_ -= kBlockSize;
    block = bytes;
    return block;
}

}  // namespace kwb
