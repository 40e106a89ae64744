#include "tests/support/ntlm_proxy.hpp"

#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <nettle/md4.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace test {
namespace {

using namespace std::string_literals;

constexpr size_t kTypeOffset = 8;
constexpr char kNegotiate = 1;
constexpr char kAuthenticate = 3;
constexpr size_t kNtResponseField = 20;
constexpr size_t kDomainField = 28;
constexpr size_t kUserField = 36;
constexpr size_t kAuthenticateHeaderSize = 64;
constexpr size_t kProofSize = 16;

const std::string kKeepAlive = "Proxy-Connection: Keep-Alive\r\n";

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

uint8_t* Bytes(std::string& text) { return reinterpret_cast<uint8_t*>(text.data()); }

std::string Wide(const std::string& ascii) {
    std::string wide;
    for (const char c : ascii) wide += {c, '\0'};
    return wide;
}

std::string Md4(const std::string& data) {
    md4_ctx context;
    md4_init(&context);
    md4_update(&context, data.size(), Bytes(data));
    std::string digest(MD4_DIGEST_SIZE, '\0');
    md4_digest(&context, digest.size(), Bytes(digest));
    return digest;
}

std::string Hmac(const std::string& key, const std::string& data) {
    hmac_md5_ctx context;
    hmac_md5_set_key(&context, key.size(), Bytes(key));
    hmac_md5_update(&context, data.size(), Bytes(data));
    std::string digest(MD5_DIGEST_SIZE, '\0');
    hmac_md5_digest(&context, digest.size(), Bytes(digest));
    return digest;
}

std::string TokenOf(const RawMessage& request) {
    const std::string value = request.Header("Proxy-Authorization");
    constexpr std::string_view kScheme = "NTLM ";
    if (!value.starts_with(kScheme)) return {};
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::string token(value.size(), '\0');
    size_t size = 0;
    base64_decode_update(&context, &size, Bytes(token), value.size() - kScheme.size(), value.data() + kScheme.size());
    token.resize(size);
    return token;
}

bool IsOfType(const std::string& token, char type) {
    return token.size() > kTypeOffset && token.starts_with("NTLMSSP\0"s) && token[kTypeOffset] == type;
}

// The bytes that the length and offset at `position` point to.
std::string Field(const std::string& token, size_t position) {
    uint16_t length = 0;
    uint32_t offset = 0;
    std::memcpy(&length, token.data() + position, sizeof length);
    std::memcpy(&offset, token.data() + position + 4, sizeof offset);
    return token.substr(std::min<size_t>(offset, token.size()), length);
}

std::string ChallengeFor(const std::string& serverNonce) {
    const std::string token = "NTLMSSP\0\x02\0\0\0"s +  // A challenge,
                              "\0\0\0\0\x30\0\0\0"s +   // without a target name,
                              "\x01\x82\x88\0"s +       // for Unicode and extended security,
                              serverNonce + std::string(8, '\0') +
                              "\x0e\0\x0e\0\x30\0\0\0"s +  // with target information:
                              "\x02\0\x06\0"s + Wide("LAB") + "\0\0\0\0"s;
    std::string text(BASE64_ENCODE_RAW_LENGTH(token.size()), '\0');
    base64_encode_raw(text.data(), token.size(), Bytes(token));
    return text;
}

std::string Refusal(const std::string& offer) {
    return RawResponse("407 Proxy Authentication Required", "Who are you?",
                       kKeepAlive + "Proxy-Authenticate: " + offer + "\r\n");
}

std::string Forward(const RawMessage& request) {
    const size_t url = request.head.find("http://");
    const size_t hostEnd = request.head.find_first_of(":/", url + std::strlen("http://"));
    const int port = request.head[hostEnd] == ':' ? std::atoi(request.head.c_str() + hostEnd + 1) : 80;
    RawConnection origin(RawConnection::Dial(port));
    origin.Send(request.head.substr(0, url) + request.head.substr(request.head.find('/', hostEnd)) + request.body);
    std::optional<RawMessage> response = origin.Read();
    if (!response) return RawResponse("502 Bad Gateway", "", kKeepAlive);
    return response->head + response->body;
}

}  // namespace

NtlmProxy::NtlmProxy(Account account)
    : account_(std::move(account)), server_([this](RawConnection& client) { Serve(client); }) {}

void NtlmProxy::Serve(RawConnection& client) {
    std::string serverNonce;
    bool authenticated = false;
    while (const std::optional<RawMessage> request = client.Read()) {
        const std::string token = TokenOf(*request);
        if (IsOfType(token, kNegotiate)) {
            serverNonce = std::to_string(10'000'000 + ++challenges_);
            client.Send(Refusal("NTLM " + ChallengeFor(serverNonce)));
            continue;
        }
        if (IsOfType(token, kAuthenticate)) {
            authenticated = !serverNonce.empty() && Verify(token, serverNonce);
            verifiedHandshakes_ += authenticated;
            serverNonce.clear();
        }
        client.Send(authenticated ? Forward(*request) : Refusal("NTLM"));
    }
}

bool NtlmProxy::Verify(const std::string& authenticateToken, const std::string& serverNonce) const {
    if (authenticateToken.size() < kAuthenticateHeaderSize) return false;
    const std::string response = Field(authenticateToken, kNtResponseField);
    if (response.size() <= kProofSize || Field(authenticateToken, kUserField) != Wide(account_.user)) return false;

    std::string upperUser = account_.user;
    for (char& c : upperUser) c = static_cast<char>(std::toupper(c));
    const std::string key =
        Hmac(Md4(Wide(account_.password)), Wide(upperUser) + Field(authenticateToken, kDomainField));
    return Hmac(key, serverNonce + response.substr(kProofSize)) == response.substr(0, kProofSize);
}

}  // namespace test
