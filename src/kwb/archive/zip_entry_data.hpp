#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "kwb/archive/file_window.hpp"
#include "kwb/archive/zip_decoders.hpp"
#include "kwb/archive/zip_directory.hpp"

namespace kwb {

// What the entries of one archive may read of its compressed data, all together. Entries may share their data, and a
// compressed stream may hold nothing but empty blocks; without it, a small archive could be read again and again.
struct ZipDataBudget {
    // A damaged bzip2 stream may have decoded a whole block of symbols for a few bytes before it fails, and counts as
    // having read this much more.
    static constexpr uint64_t kDamagedBzip2Cost = 900'000;

    uint64_t left = 0;
    bool spent = false;  // an entry wanted more than was left
};

// The data of one entry, read from its local header on: stored, deflated or compressed with bzip2. Every failure
// throws KWBExcep.
class ZipEntryData {
public:
    // Throws when the entry has no local header, is encrypted, or is compressed in another way. The entry is read
    // through `file`, which it shares with the entries opened before it: only the one opened last may be read.
    ZipEntryData(FileWindow& file, const ZipDirectoryEntry& entry, ZipDataBudget& budget);
    ~ZipEntryData();
    ZipEntryData(ZipEntryData&&) noexcept;

    // Fills the buffer but at the end of the data, and returns 0 there. Throws where the data is damaged, runs out,
    // or passes the budget, once the bytes before the fault are given; and at the end, when the data's checksum or
    // size is not the one that the directory gives.
    size_t Read(std::span<char> buffer);

private:
    std::string_view TakeInput(size_t most);
    size_t ReadStored(std::span<char> buffer);
    size_t ReadDecoded(std::span<char> buffer);
    size_t Deliver(std::span<char> buffer, size_t count);
    void Charge(uint64_t cost);
    void Finish();

    FileWindow* file_;
    ZipDataBudget* budget_;
    uint16_t method_;
    uint32_t expectedCrc_;
    uint64_t expectedSize_;
    uint64_t at_ = 0;         // of the compressed data not yet taken
    uint64_t inputLeft_ = 0;  // of the compressed size
    uint32_t crc_ = 0;
    uint64_t produced_ = 0;
    bool ended_ = false;
    std::optional<std::string> fault_;     // to be thrown by the next read
    std::unique_ptr<ZipDecoder> decoder_;  // none for stored data
    std::string_view input_;               // taken and not yet decoded
};

}  // namespace kwb
