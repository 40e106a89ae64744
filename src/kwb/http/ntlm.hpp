#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The client's two messages of NTLM, with version 2 responses. Tokens are raw bytes here, not base64.
namespace kwb::http::ntlm {

// Texts in UTF-8.
struct Identity {
    std::string_view user;
    std::string_view password;
    std::string_view domain;
};

// What makes each answer unique.
struct Freshness {
    std::array<char, 8> clientNonce;
    uint64_t time;  // In tenths of a microsecond since 1601. The server's own time stamp is preferred.

    static Freshness Now();
};

std::string NegotiateToken();

// None when the token is not a well-formed challenge message, or a part of the answer is too long.
std::optional<std::string> AuthenticateToken(std::string_view challengeToken, const Identity& identity,
                                             const Freshness& freshness);

}  // namespace kwb::http::ntlm
