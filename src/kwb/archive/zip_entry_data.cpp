#include "kwb/archive/zip_entry_data.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "kwb/archive/zip_format.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/little_endian.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

constexpr size_t kLocalNameSizeAt = 26;
constexpr size_t kLocalExtraSizeAt = 28;
constexpr size_t kInputFetch = 64 << 10;

}  // namespace

ZipEntryData::ZipEntryData(FileWindow& file, const ZipDirectoryEntry& entry, ZipDataBudget& budget)
    : file_(&file),
      budget_(&budget),
      method_(entry.method),
      expectedCrc_(entry.crc),
      expectedSize_(entry.size),
      inputLeft_(entry.compressedSize) {
    // Once the budget is spent, no entry is read further, and each costs no more than its record: the trace tells of
    // the first only.
    if (budget_->spent) throw KWBExcep("the archive's data is read too often", Traced::No);
    if (entry.flags & zip::kEncryptedFlag) throw KWBExcep("no password provided");
    if (method_ != zip::kStored) {
        decoder_ = MakeZipDecoder(method_);
        if (!decoder_) throw KWBExcep("compression method not supported");
    }
    const std::string_view header = file_->Read(entry.localOffset, zip::kLocalSize);
    if (header.size() < zip::kLocalSize || !header.starts_with(zip::kLocalSignature)) {
        throw KWBExcep("not a zip archive: no local header");
    }
    at_ = entry.localOffset + zip::kLocalSize + ReadLittleEndian<uint16_t>(header, kLocalNameSizeAt) +
          ReadLittleEndian<uint16_t>(header, kLocalExtraSizeAt);
}

ZipEntryData::~ZipEntryData() = default;
ZipEntryData::ZipEntryData(ZipEntryData&&) noexcept = default;

size_t ZipEntryData::Read(std::span<char> buffer) {
    if (fault_) throw KWBExcep(*fault_);
    if (ended_) {
        Finish();
        return 0;
    }
    try {
        return decoder_ ? ReadDecoded(buffer) : ReadStored(buffer);
    } catch (const KWBExcep& fault) {
        fault_ = fault.what();
        throw;
    }
}

// A stream of empty blocks gives nothing for all it takes, so a read may take the whole budget: each step of it may be
// cancelled.
std::string_view ZipEntryData::TakeInput(size_t most) {
    CancellationPoint();
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(most, inputLeft_));
    if (wanted > budget_->left) {
        budget_->spent = true;
        throw KWBExcep("the archive's data is read too often");
    }
    const std::string_view input = file_->Read(at_, wanted);
    if (input.empty()) throw KWBExcep("unexpected end of the compressed data");
    budget_->left -= input.size();
    at_ += input.size();
    inputLeft_ -= input.size();
    return input;
}

void ZipEntryData::Charge(uint64_t cost) {
    if (cost > budget_->left) budget_->spent = true;
    budget_->left -= std::min(cost, budget_->left);
}

// The bytes before a fault are given first, as a reader that fills its buffer in steps would.
size_t ZipEntryData::ReadStored(std::span<char> buffer) {
    size_t filled = 0;
    try {
        while (filled < buffer.size() && inputLeft_ > 0) {
            const std::string_view input = TakeInput(buffer.size() - filled);
            std::memcpy(buffer.data() + filled, input.data(), input.size());
            filled += input.size();
        }
    } catch (const KWBExcep& fault) {
        if (filled == 0) throw;
        fault_ = fault.what();
    }
    if (inputLeft_ == 0) ended_ = true;
    return Deliver(buffer, filled);
}

size_t ZipEntryData::ReadDecoded(std::span<char> buffer) {
    char* output = buffer.data();
    size_t room = buffer.size();
    try {
        while (room > 0 && !ended_) {
            if (input_.empty() && inputLeft_ > 0) input_ = TakeInput(kInputFetch);
            // A decoder may have taken the whole of a short stream and still hold much of its content.
            const size_t roomBefore = room;
            const size_t inputBefore = input_.size();
            ended_ = decoder_->Decode(input_, output, room);
            if (!ended_ && room == roomBefore && input_.size() == inputBefore && (inputLeft_ == 0 || !input_.empty())) {
                throw KWBExcep("unexpected end of the compressed data");
            }
        }
    } catch (const KWBExcep& fault) {
        Charge(decoder_->CostOfFailure());
        if (room == buffer.size()) throw;
        fault_ = fault.what();
    }
    return Deliver(buffer, buffer.size() - room);
}

size_t ZipEntryData::Deliver(std::span<char> buffer, size_t count) {
    crc_ = static_cast<uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(buffer.data()), count));
    produced_ += count;
    if (count == 0 && ended_) Finish();
    return count;
}

void ZipEntryData::Finish() {
    if (crc_ != expectedCrc_) throw KWBExcep("CRC error");
    if (produced_ != expectedSize_) throw KWBExcep("the data is not as long as the directory says");
}

}  // namespace kwb
