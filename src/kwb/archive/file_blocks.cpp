#include "kwb/archive/file_blocks.hpp"

#include <algorithm>

namespace kwb {

FileBlocks::FileBlocks(const FileTail& file) : file_(file), room_(kMaxKept) {}

std::optional<std::string_view> FileBlocks::Read(uint64_t offset, size_t count) { return Read(offset, count, false); }

std::optional<std::string_view> FileBlocks::ReadKept(uint64_t offset, size_t count) {
    if (kept_.empty()) return std::nullopt;
    return Read(offset, count, true);
}

std::optional<std::string_view> FileBlocks::Read(uint64_t offset, size_t count, bool keptOnly) {
    const uint64_t fileSize = file_.FileSize();
    if (offset >= fileSize) return std::string_view();
    count = static_cast<size_t>(std::min<uint64_t>(count, fileSize - offset));
    if (count > kBlockSize) return std::nullopt;
    const uint64_t first = offset / kBlockSize;
    const uint64_t last = (offset + count - 1) / kBlockSize;
    const std::string* block = Block(first, keptOnly);
    if (!block) return std::nullopt;
    const auto skipped = static_cast<size_t>(offset - first * kBlockSize);
    // A file that shrank meanwhile may end before the read.
    if (skipped >= block->size()) return std::string_view();
    if (first == last) return std::string_view(*block).substr(skipped, count);
    const std::string* next = Block(last, keptOnly);
    if (!next) return std::nullopt;
    straddling_.assign(*block, skipped);
    if (straddling_.size() == kBlockSize - skipped) straddling_.append(*next, 0, count - straddling_.size());
    return std::string_view(straddling_);
}

const std::string* FileBlocks::Block(uint64_t index, bool keptOnly) {
    // Most archives are read without a jump, and have no need of places.
    if (places_.empty()) places_.resize(static_cast<size_t>((file_.FileSize() + kBlockSize - 1) / kBlockSize));
    uint32_t& place = places_[static_cast<size_t>(index)];
    if (place != 0) return &kept_[place - 1];
    if (keptOnly) return nullptr;
    const uint64_t start = index * kBlockSize;
    const auto size = static_cast<size_t>(std::min<uint64_t>(kBlockSize, file_.FileSize() - start));
    if (size > room_) return nullptr;
    std::string& block = kept_.emplace_back(size, '\0');
    // A file that shrank meanwhile ends where its bytes do.
    block.resize(ReadAt(file_.Descriptor(), start, block.data(), size));
    room_ -= size;
    place = static_cast<uint32_t>(kept_.size());
    return &block;
}

}  // namespace kwb
