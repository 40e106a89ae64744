#include "kwb/archive/file_blocks.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

std::string Numbered(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Reads anywhere give the file's bytes: inside a block, across two, and at the end of the file.
TEST(FileBlocks, GivesTheBytesOfTheFileWhereverAReadFalls) {
    const std::string content = Numbered(10 * FileBlocks::kBlockSize + 123);
    const test::TempFolder folder;
    const CHandle file = OpenRegularFile(folder.Write("file", content));
    const FileTail tail(file.Get());
    FileBlocks blocks(tail);
    std::string joined;
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        const uint64_t offset = random() % (content.size() + 10);
        const size_t count = random() % (FileBlocks::kBlockSize + 1);
        const std::optional<std::string_view> read = blocks.Read(offset, count, joined);
        ASSERT_TRUE(read) << offset << " " << count;
        EXPECT_EQ(*read, std::string_view(content).substr(std::min<uint64_t>(offset, content.size()), count))
            << offset << " " << count;
    }
    EXPECT_FALSE(blocks.Read(0, FileBlocks::kBlockSize + 1, joined));
}

// What is kept stops at its bound: blocks read before still serve, new ones are left to the caller.
TEST(FileBlocks, KeepsNoMoreThanItsBound) {
    ASSERT_EQ(FileBlocks::kMaxKept, 64u << 20);
    const std::string content = Numbered(FileBlocks::kMaxKept + 2 * FileBlocks::kBlockSize);
    const test::TempFolder folder;
    const CHandle file = OpenRegularFile(folder.Write("file", content));
    const FileTail tail(file.Get());
    FileBlocks blocks(tail);
    std::string joined;
    for (uint64_t at = 0; at < FileBlocks::kMaxKept; at += FileBlocks::kBlockSize) {
        ASSERT_TRUE(blocks.Read(at + 1, 10, joined)) << at;
    }
    EXPECT_FALSE(blocks.Read(FileBlocks::kMaxKept + 1, 10, joined));
    EXPECT_EQ(blocks.Read(5, 10, joined), std::string_view(content).substr(5, 10));
}

}  // namespace
}  // namespace kwb
