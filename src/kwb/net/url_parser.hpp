#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/ref_count.hpp"

namespace kwb {

// A text is no usable URL. Deliberately not a std::exception: callers report the two differently.
struct CUrlException {
    std::string function;
    std::string message;
};

// Hosts see these numbers.
enum class UrlScheme { Http, Https, Ftp, Telnet, Gopher, Ldap, Unknown };

// "http", "https", ..., "unknown".
std::string_view UrlSchemeName(UrlScheme scheme);

// Splits a URL into its parts and gives it the normalised form that is its identity in keys, caches and requests to
// the Center, so every oddity of that form has to stay. The views that it hands out live as long as it does.
class CNewUrlParser : public CRefCountNumber {
public:
    static constexpr size_t kMaxLength = 3000;
    static constexpr int32_t kDefaultPort = 80;

    // Reads at most kMaxLength characters. With `validateHost`, a host must be printable ASCII.
    // Throws CUrlException.
    explicit CNewUrlParser(std::string_view text, bool validateHost = false);

    // The text as given, but trimmed, cut and with the escapes of printable characters resolved.
    const std::string& GetRawUrl() const { return raw_; }
    // host[:port][path][?query][#fragment], where only port 80 is left out.
    const std::string& GetNormalizedUrl() const { return normalized_; }

    UrlScheme GetScheme() const { return scheme_; }
    std::string_view GetUserName() const { return userName_.In(raw_); }
    std::string_view GetPassword() const { return password_.In(raw_); }
    // In lower case, or an IP address in its canonical form.
    std::string_view GetHost() const { return host_.In(normalized_); }
    std::string_view GetRawHost() const { return rawHost_.In(raw_); }
    // The scheme's own port when the URL names no valid one.
    int32_t GetPort() const { return port_; }
    // Without dot segments and a trailing slash, and cut after ".php" or ".html". The root is the empty path.
    std::string_view GetPath() const { return path_.In(normalized_); }
    std::string_view GetRawPath() const { return rawPath_.In(raw_); }
    // The distinct parameters, sorted and then put in lower case.
    std::string_view GetQuery() const { return query_.In(normalized_); }
    std::string_view GetRawQuery() const { return rawQuery_.In(raw_); }
    std::string_view GetFragment() const { return fragment_.In(raw_); }

    bool IsIP() const { return isIP_; }
    // The host was written in square brackets.
    bool IsIPv6() const { return bracketedHost_; }
    // 4, as for an IPv4 address, until a derived parser has counted the labels.
    int32_t GetHostTokenCount() const { return hostTokenCount_; }
    // The number of slashes in the normalised path.
    int32_t GetPathTokenCount() const { return pathTokenCount_; }

    // All parts, a line each, with the password masked.
    virtual std::string Dump() const;

protected:
    void SetHostTokenCount(int32_t count) { hostTokenCount_ = count; }
    // Drops the first `length` characters of the host, and so of the normalised URL. Earlier views become invalid.
    void RemoveHostPrefix(size_t length);

private:
    // A part of one of the two texts. Unlike a view, it stays right in a copy.
    struct Span {
        uint16_t offset = 0;
        uint16_t length = 0;

        std::string_view In(const std::string& text) const { return {text.data() + offset, length}; }
    };

    Span RawSpan(std::string_view part) const;
    Span NormalizedSince(size_t start) const;

    void Split(bool shortened);
    // Returns the host and the port.
    std::string_view SplitCredentials(std::string_view authority);
    void SplitHostAndPort(std::string_view text);
    void SplitAfterAuthority(std::string_view rest, bool shortened);
    void BuildNormalizedUrl(bool validateHost);
    void NormalizeHost(bool validateHost);

    std::string raw_;
    std::string normalized_;
    Span userName_, password_, rawHost_, rawPath_, rawQuery_, fragment_;  // In raw_.
    Span host_, path_, query_;                                            // In normalized_.
    UrlScheme scheme_ = UrlScheme::Http;
    int32_t port_ = kDefaultPort;
    int32_t hostTokenCount_ = 4;
    int32_t pathTokenCount_ = 0;
    bool isIP_ = false;
    bool bracketedHost_ = false;
};

}  // namespace kwb
