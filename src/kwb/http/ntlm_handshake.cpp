#include "kwb/http/ntlm_handshake.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/singleton.hpp"
#include "kwb/http/http_exception.hpp"
#include "kwb/http/ntlm.hpp"
#include "kwb/threads/mutex.hpp"

namespace kwb::http {
namespace {

constexpr std::string_view kSchemeName = "NTLM";

// The numbers under which administrators of NTLM networks know these failures.
constexpr auto kNoCredentials = static_cast<int32_t>(0x8009030E);
constexpr auto kInvalidToken = static_cast<int32_t>(0x80090308);

// One handshake of the process at a time; a child that fork() made has its own, as a thread of the parent may have
// held it.
struct HandshakeLock : KWBMutex {};

[[noreturn]] void FailStep(const char* step, int32_t status) {
    throw HttpException(HttpError::ProxyAuthentication,
                        FormatString("KWBHttpClient::AuthConverse %s failed err=%d", step, status));
}

[[noreturn]] void RejectAnswer(const std::string& why, const KWBHttpResponse& answer) {
    throw HttpException(HttpError::ProxyAuthentication,
                        "KWBHttpClient::NegotiateNTLMPxy() - " + why + " header=" + answer.GetHeaders().Text());
}

std::string LinesFor(std::string_view token) {
    return "Proxy-Connection: Keep-Alive\r\nProxy-Authorization: NTLM " + Base64Encode(token) + "\r\n";
}

// Of the first offer of NTLM, even when that one is bare.
std::string ChallengeText(const KWBHttpResponse& answer) {
    for (const std::string& offer : answer.GetHeaders().GetValues("Proxy-Authenticate")) {
        if (StartsWithNoCase(offer, kSchemeName)) return std::string(Trim(offer.substr(kSchemeName.size())));
    }
    return {};
}

}  // namespace

NtlmHandshake::NtlmHandshake(const CProxySettings& proxy)
    : proxy_(proxy), turn_(KWBForkSingleton<HandshakeLock>::Instance()) {}

std::string NtlmHandshake::NegotiateLines() const {
    // There is no logged-on account to fall back on.
    if (proxy_.user.empty() && proxy_.password.empty()) FailStep("Acquire credential", kNoCredentials);
    return LinesFor(ntlm::NegotiateToken());
}

std::string NtlmHandshake::AuthenticateLines(const KWBHttpResponse& challenge) const {
    if (challenge.GetStatusCode() != kStatusProxyAuthenticationRequired) {
        RejectAnswer("Proxy has return invalid status code", challenge);
    }
    if (!challenge.IsProxyKeepAlive()) RejectAnswer("Proxy has return response without keepalive", challenge);
    const std::string text = ChallengeText(challenge);
    if (text.empty()) RejectAnswer("NTLM token return from server is empty or was not supplied", challenge);

    const ntlm::Identity identity{.user = proxy_.user, .password = proxy_.password, .domain = proxy_.domain};
    const auto token = ntlm::AuthenticateToken(kStandardBase64.Decode(text), identity, ntlm::Freshness::Now());
    if (!token) FailStep("InitializeSecurityContext", kInvalidToken);
    return LinesFor(*token);
}

}  // namespace kwb::http
