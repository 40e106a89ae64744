/*
 * Computes MD5 and SHA-256 with Nettle behind one class template. Algorithm maps each kind to
 * Nettle's context type and functions; the constructor starts a context inside the object's own
 * bytes, Update feeds it, and FinalBytes reads the result from a copy. The base64 and hexadecimal
 * forms are all made from what FinalBytes returns.
 */
#include "kwb/base/digest.hpp"

#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <new>

#include "kwb/base/base64.hpp"
#include "kwb/base/hex.hpp"

namespace kwb {
namespace {

template <DigestKind>
struct Algorithm;

template <>
struct Algorithm<DigestKind::MD5> {
    using Context = md5_ctx;
    static constexpr auto Init = md5_init;
    static constexpr auto Update = md5_update;
    static constexpr auto Finish = md5_digest;
};

template <>
struct Algorithm<DigestKind::SHA256> {
    using Context = sha256_ctx;
    static constexpr auto Init = sha256_init;
    static constexpr auto Update = sha256_update;
    static constexpr auto Finish = sha256_digest;
};

template <DigestKind kKind>
using ContextOf = typename Algorithm<kKind>::Context;

template <size_t kSize>
std::string ToBase64(const std::array<uint8_t, kSize>& digest) {
    return Base64Encode({reinterpret_cast<const char*>(digest.data()), kSize});
}

}  // namespace

template <DigestKind kKind>
CDigest<kKind>::CDigest() {
    // A Nettle context too large or too strictly aligned for the opaque array stops the build
    // here, instead of overwriting the members behind it.
    static_assert(sizeof(ContextOf<kKind>) <= sizeof context_ && alignof(ContextOf<kKind>) <= alignof(uint64_t));
    Algorithm<kKind>::Init(new (context_) ContextOf<kKind>);
}

template <DigestKind kKind>
void CDigest<kKind>::Update(std::string_view bytes) {
    // An empty view may hold a null pointer, which thus never reaches Nettle.
    if (bytes.empty()) return;
    // The context was made by placement new in an array of another type, so the pointer must be
    // laundered before it is used.
    auto* context = std::launder(reinterpret_cast<ContextOf<kKind>*>(context_));
    Algorithm<kKind>::Update(context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    byteCount_ += bytes.size();
}

template <DigestKind kKind>
auto CDigest<kKind>::FinalBytes() const -> Bytes {
    // Finishing resets a context, so it is done on a copy.
    ContextOf<kKind> context = *std::launder(reinterpret_cast<const ContextOf<kKind>*>(context_));
    Bytes digest;
    Algorithm<kKind>::Finish(&context, digest.size(), digest.data());
    return digest;
}

template <DigestKind kKind>
std::string CDigest<kKind>::Final() const {
    return ToBase64(FinalBytes());
}

template <DigestKind kKind>
auto CDigest<kKind>::ComputeBytes(std::string_view bytes) -> Bytes {
    CDigest digest;
    digest.Update(bytes);
    return digest.FinalBytes();
}

template <DigestKind kKind>
std::string CDigest<kKind>::Compute(std::string_view bytes) {
    return ToBase64(ComputeBytes(bytes));
}

// The member functions are defined in this file and not in the header, so both kinds are
// instantiated here for other files to link against.
template class CDigest<DigestKind::MD5>;
template class CDigest<DigestKind::SHA256>;

std::string MD5Hex(std::string_view bytes) { return ToHex(KWBMD5::ComputeBytes(bytes)); }

std::string SHA256Hex(std::string_view bytes) { return ToHex(KWBSHA256::ComputeBytes(bytes)); }

std::string SHA256HexUpper(std::string_view bytes) { return ToUpper(SHA256Hex(bytes)); }

}  // namespace kwb
