/*
 * Runs the pieces of a file through several digests at once: MD5 and SHA-256 over all bytes, an
 * MD5 over single bytes at growing distances, and an MD5 over slices of a bounded head. Update()
 * may cut the content anywhere, as the sampling offsets count from the start of the content.
 */
#include "message/parse/attachment_digester.hpp"

#include <array>

namespace VORNSDK {
namespace {

constexpr size_t kMaxHeadBytes = 500000;
constexpr size_t kSlices = 10;
constexpr size_t kSliceBytes = 10;

// Gives 100, 200 and so on up to 1000, then 2000, 3000 and onwards.
uint64_t SampledAfter(uint64_t offset) { return offset + (offset < 1000 ? 100 : 1000); }

std::string HashAttachmentSample(std::string_view head) {
    std::array<char, kSlices * kSliceBytes> sample{};
    const size_t stride = head.size() / kSlices;
    for (size_t slice = 0; slice < kSlices; ++slice) {
        const size_t offset = slice * stride;
        // Stops at the slice that reaches the end. A head of 25 bytes has stride 2, so the slice
        // at offset 16 copies the last 9 bytes, and the unused rest of the sample stays zero.
        if (offset + head.copy(&sample[slice * kSliceBytes], kSliceBytes, offset) == head.size()) break;
    }
    return kwb::MD5Base64({sample.data(), sample.size()});
}

}  // namespace

void AttachmentDigester::Update(std::string_view bytes) {
    const uint64_t start = md5_.ByteCount();
    md5_.Update(bytes);
    sha256_.Update(bytes);
    head_ += bytes.substr(0, kMaxHeadBytes - head_.size());
    // The loop ends with nextSampled_ at or past the end of this piece, so the subtraction of
    // `start` can't wrap in the next call.
    for (; nextSampled_ < md5_.ByteCount(); nextSampled_ = SampledAfter(nextSampled_)) {
        sampledMd5_.Update(bytes.substr(nextSampled_ - start, 1));
    }
}

AttachmentDigests AttachmentDigester::Finish() const {
    // An empty file gets empty digests, not the digests of empty input.
    if (head_.empty()) return {};
    return {.md5 = md5_.Final(),
            .sha256 = sha256_.HasFullBlock() ? sha256_.Final() : "",
            .sampledMd5 = sampledMd5_.ByteCount() > 0 ? sampledMd5_.Final() : "",
            .headSample = HashAttachmentSample(head_)};
}

}  // namespace VORNSDK
