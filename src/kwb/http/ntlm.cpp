#include "kwb/http/ntlm.hpp"

#include <nettle/hmac.h>
#include <nettle/md4.h>
#include <sys/random.h>

#include <cerrno>
#include <initializer_list>
#include <limits>

#include "kwb/base/ascii.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/little_endian.hpp"
#include "kwb/base/wide.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb::http::ntlm {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSignature = "NTLMSSP\0"sv;

enum MessageType : uint32_t { kNegotiate = 1, kChallenge = 2, kAuthenticate = 3 };

enum Flag : uint32_t {
    kUnicode = 0x1,
    kOem = 0x2,
    kRequestTarget = 0x4,
    kNtlm = 0x200,
    kAlwaysSign = 0x8000,
    kExtendedSecurity = 0x80000,
    kHasTargetInfo = 0x800000,
};

constexpr uint32_t kOfferedFlags = kUnicode | kOem | kRequestTarget | kNtlm | kAlwaysSign | kExtendedSecurity;

// Where things are in a challenge message.
constexpr size_t kTypeOffset = 8;
constexpr size_t kFlagsOffset = 20;
constexpr size_t kNonceOffset = 24;
constexpr size_t kNonceSize = 8;
constexpr size_t kTargetInfoField = 40;

// A field points into the message's payload: its length twice, in 16 bits, then its offset in 32.
constexpr size_t kFieldSize = 8;
constexpr size_t kAuthenticateHeaderSize = 64;

// Target information is a list of entries: an id and a length of 16 bits each, then the value.
constexpr size_t kEntryHeaderSize = 4;
constexpr uint16_t kTimestampEntry = 7;

constexpr uint64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr uint64_t kTicksPerSecond = 10'000'000;

const uint8_t* AsBytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

std::string Utf16(std::string_view text) {
    std::string bytes;
    for (const char16_t unit : Utf8ToWide(text)) AppendLittleEndian<uint16_t>(bytes, unit);
    return bytes;
}

std::string Md4(std::string_view data) {
    md4_ctx context;
    md4_init(&context);
    md4_update(&context, data.size(), AsBytes(data));
    std::array<uint8_t, MD4_DIGEST_SIZE> digest;
    md4_digest(&context, digest.size(), digest.data());
    return {digest.begin(), digest.end()};
}

std::string HmacMd5(std::string_view key, std::initializer_list<std::string_view> pieces) {
    hmac_md5_ctx context;
    hmac_md5_set_key(&context, key.size(), AsBytes(key));
    for (const std::string_view piece : pieces) hmac_md5_update(&context, piece.size(), AsBytes(piece));
    std::array<uint8_t, MD5_DIGEST_SIZE> digest;
    hmac_md5_digest(&context, digest.size(), digest.data());
    return {digest.begin(), digest.end()};
}

struct Challenge {
    uint32_t flags;
    std::string_view serverNonce;
    std::string_view targetInfo;
};

std::optional<Challenge> ParseChallenge(std::string_view token) {
    if (token.size() < kNonceOffset + kNonceSize || !token.starts_with(kSignature) ||
        ReadLittleEndian<uint32_t>(token, kTypeOffset) != kChallenge) {
        return std::nullopt;
    }
    Challenge challenge{ReadLittleEndian<uint32_t>(token, kFlagsOffset), token.substr(kNonceOffset, kNonceSize), {}};
    if (!(challenge.flags & kHasTargetInfo) || token.size() < kTargetInfoField + kFieldSize) return challenge;

    const size_t length = ReadLittleEndian<uint16_t>(token, kTargetInfoField);
    const size_t offset = ReadLittleEndian<uint32_t>(token, kTargetInfoField + 4);
    if (offset + length > token.size()) return std::nullopt;
    challenge.targetInfo = token.substr(offset, length);
    return challenge;
}

std::optional<uint64_t> FindServerTime(std::string_view entries) {
    while (entries.size() >= kEntryHeaderSize) {
        const auto id = ReadLittleEndian<uint16_t>(entries, 0);
        const std::string_view value = entries.substr(kEntryHeaderSize, ReadLittleEndian<uint16_t>(entries, 2));
        if (id == kTimestampEntry && value.size() == sizeof(uint64_t)) return ReadLittleEndian<uint64_t>(value, 0);
        entries.remove_prefix(kEntryHeaderSize + value.size());
    }
    return std::nullopt;
}

// What the client proves its knowledge of the password over, besides the server's nonce.
std::string ClientBlob(const Challenge& challenge, std::string_view clientNonce, uint64_t time) {
    constexpr std::string_view kVersion = "\1\1\0\0\0\0\0\0"sv;
    constexpr std::string_view kReserved = "\0\0\0\0"sv;
    std::string blob(kVersion);
    AppendLittleEndian(blob, FindServerTime(challenge.targetInfo).value_or(time));
    return blob.append(clientNonce).append(kReserved).append(challenge.targetInfo).append(kReserved);
}

std::string BeginMessage(MessageType type) {
    std::string message(kSignature);
    AppendLittleEndian<uint32_t>(message, type);
    return message;
}

std::optional<std::string> PackAuthenticate(std::initializer_list<std::string_view> fields, uint32_t flags) {
    std::string header = BeginMessage(kAuthenticate);
    std::string payload;
    for (const std::string_view field : fields) {
        if (field.size() > std::numeric_limits<uint16_t>::max()) return std::nullopt;
        AppendLittleEndian(header, static_cast<uint16_t>(field.size()));
        AppendLittleEndian(header, static_cast<uint16_t>(field.size()));
        AppendLittleEndian(header, static_cast<uint32_t>(kAuthenticateHeaderSize + payload.size()));
        payload.append(field);
    }
    AppendLittleEndian(header, flags);
    return header + payload;
}

}  // namespace

Freshness Freshness::Now() {
    Freshness now{.time = (static_cast<uint64_t>(Clock::UnixSeconds()) + kSecondsFrom1601To1970) * kTicksPerSecond};
    if (getrandom(now.clientNonce.data(), now.clientNonce.size(), 0) < 0) throw KWBApiExcep(errno);
    return now;
}

std::string NegotiateToken() {
    std::string token = BeginMessage(kNegotiate);
    AppendLittleEndian(token, kOfferedFlags);
    return token.append(2 * kFieldSize, '\0');  // Neither a domain nor a workstation is named.
}

std::optional<std::string> AuthenticateToken(std::string_view challengeToken, const Identity& identity,
                                             const Freshness& freshness) {
    const std::optional<Challenge> challenge = ParseChallenge(challengeToken);
    if (!challenge) return std::nullopt;

    const std::string_view clientNonce(freshness.clientNonce.data(), freshness.clientNonce.size());
    const std::string key =
        HmacMd5(Md4(Utf16(identity.password)), {Utf16(ToUpper(identity.user)), Utf16(identity.domain)});
    const std::string blob = ClientBlob(*challenge, clientNonce, freshness.time);
    const std::string lmResponse = HmacMd5(key, {challenge->serverNonce, clientNonce}).append(clientNonce);
    const std::string ntResponse = HmacMd5(key, {challenge->serverNonce, blob}).append(blob);

    const bool unicode = challenge->flags & kUnicode;
    const auto encode = [unicode](std::string_view text) { return unicode ? Utf16(text) : std::string(text); };
    constexpr std::string_view kNoWorkstation;
    constexpr std::string_view kNoSessionKey;
    return PackAuthenticate(
        {lmResponse, ntResponse, encode(identity.domain), encode(identity.user), kNoWorkstation, kNoSessionKey},
        challenge->flags & (kOfferedFlags | kHasTargetInfo));
}

}  // namespace kwb::http::ntlm
