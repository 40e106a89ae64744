#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/ascii.hpp"

namespace kwb {

enum class DigestKind { MD5, SHA256 };

// Accumulates the digest of bytes that arrive in pieces of any size. Copyable; never allocates.
template <DigestKind kKind>
class CDigest {
public:
    using Bytes = std::array<uint8_t, kKind == DigestKind::MD5 ? 16 : 32>;
    static constexpr size_t kBlockSize = 64;

    CDigest();

    void Update(std::string_view bytes);

    uint64_t ByteCount() const { return byteCount_; }
    bool HasFullBlock() const { return byteCount_ >= kBlockSize; }

    // The digest of everything so far, raw or as standard base64. More bytes may still be added afterwards.
    Bytes FinalBytes() const;
    std::string Final() const;

    // The same for one buffer.
    static Bytes ComputeBytes(std::string_view bytes);
    static std::string Compute(std::string_view bytes);

private:
    alignas(uint64_t) std::byte context_[128];  // Nettle's, kept opaque so that its headers stay out of ours
    uint64_t byteCount_ = 0;
};

using KWBMD5 = CDigest<DigestKind::MD5>;
using KWBSHA256 = CDigest<DigestKind::SHA256>;

// 24 characters, ending in "==".
inline std::string MD5Base64(std::string_view bytes) { return KWBMD5::Compute(bytes); }

// The same over the part of `text` before its first NUL.
inline std::string MD5Base64OfText(std::string_view text) { return MD5Base64(UpToNul(text)); }

// Hexadecimal, in lower case unless the name says otherwise.
std::string MD5Hex(std::string_view bytes);
std::string SHA256Hex(std::string_view bytes);
std::string SHA256HexUpper(std::string_view bytes);

}  // namespace kwb
