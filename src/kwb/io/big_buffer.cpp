#include "kwb/io/big_buffer.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"

namespace kwb {
namespace {

[[noreturn]] void ThrowAsAppError(const CFile::CException& failure) {
    throw KWBAppExcep(failure.FullMessage(), failure.Error());
}

}  // namespace

KWBBigBuffer::KWBBigBuffer(size_t memoryLimit, TempNaming spillNaming)
    : memoryLimit_(memoryLimit), spillNaming_(std::move(spillNaming)) {}

void KWBBigBuffer::Write(std::string_view bytes) {
    if (!IsSpilled()) {
        if (bytes.size() <= memoryLimit_ - memory_.size()) {
            memory_.append(bytes);
            return;
        }
        CreateSpillFile();
        WriteToSpillFile(std::exchange(memory_, {}));
    }
    WriteToSpillFile(bytes);
}

void KWBBigBuffer::Reserve(size_t size) {
    if (IsSpilled() || size <= memory_.capacity()) return;
    memoryLimit_ = std::max(memoryLimit_, size);
    memory_.reserve(size);
}

std::string_view KWBBigBuffer::GetData() try {
    if (!IsSpilled()) return memory_;
    spillFile_.Flush();
    if (!spillFile_.IsUnreachable()) {
        if (readBack_.size() != spilledSize_) readBack_ = ReadBack();
        return readBack_;
    }
    if (map_.Data().size() != spilledSize_) map_.Attach(spillFile_.Descriptor());
    return map_.Data();
} catch (const CFile::CException& failure) {
    ThrowAsAppError(failure);
} catch (const KWBFileMapExcep& failure) {
    KwbTrace("KWBBigBuffer: Error creating mmap (%s)", failure.what());
    throw KWBAppExcep(failure.what(), failure.Error());
}

// Since every write appends, what others cut or added while the file filled leaves it of another size than what was
// written; either would stand among the content.
std::string KWBBigBuffer::ReadBack() const {
    std::string content = ReadThroughDescriptor(spillFile_.Descriptor(), spilledSize_);
    struct stat status;
    if (fstat(spillFile_.Descriptor(), &status) != 0) throw CFile::CException("fstat failed", errno);
    if (static_cast<uint64_t>(status.st_size) != spilledSize_) throw CFile::CException("changed by others", EIO);
    return content;
}

void KWBBigBuffer::Close() noexcept {
    map_.Close();
    spillFile_.Discard();
    spilledSize_ = 0;
    readBack_ = {};
}

void KWBBigBuffer::Clear() noexcept {
    Close();
    memory_.clear();
}

void KWBBigBuffer::CreateSpillFile() try {
    spillFile_.CreateUnnamedTemp(spillNaming_);
    // Others may cut a file that they can reach while it still fills. Written at our own offset, what follows would
    // then stand behind a hole of zeros of the size that was cut, and pass for the content; appended, it leaves the
    // file shorter than what was written, which the reading back refuses.
    if (!spillFile_.IsUnreachable()) spillFile_.AppendOnly();
} catch (const CFile::CException& failure) {
    KwbTrace("KWBBigBuffer: Error creating file (%s)", failure.FullMessage().c_str());
    ThrowAsAppError(failure);
}

void KWBBigBuffer::WriteToSpillFile(std::string_view bytes) try {
    spillFile_.Write(bytes);
    spilledSize_ += bytes.size();
} catch (const CFile::CException& failure) {
    ThrowAsAppError(failure);
}

}  // namespace kwb
