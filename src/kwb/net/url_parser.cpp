#include "kwb/net/url_parser.hpp"

#include <algorithm>
#include <iterator>

#include "kwb/base/ascii.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/net/url_normalization.hpp"

namespace kwb {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr size_t kMinLength = 2;
constexpr int32_t kHighestPort = 65535;
constexpr char kParseFunction[] = "CNewUrlParser::parseUrlStr()";
constexpr char kHostFunction[] = "CNewUrlParser::NormalizeHost()";

struct SchemeInfo {
    std::string_view name;
    int32_t port;
};

// In the order of UrlScheme.
constexpr SchemeInfo kSchemes[] = {{"http", 80},   {"https", 443}, {"ftp", 21},    {"telnet", 23},
                                   {"gopher", 70}, {"ldap", 389},  {"unknown", 80}};

UrlScheme SchemeNamed(std::string_view name) {
    if (name.empty()) return UrlScheme::Http;
    for (size_t i = 0; i < std::size(kSchemes); ++i) {
        if (EqualsNoCase(name, kSchemes[i].name)) return static_cast<UrlScheme>(i);
    }
    return UrlScheme::Unknown;
}

std::string_view UpToDelimiter(std::string_view text) {
    return {text.begin(), std::ranges::find_if(text, [](char c) { return IsUrlSlash(c) || c == '?' || c == '#'; })};
}

void CheckHostName(std::string_view host) {
    if (host.starts_with('.')) throw CUrlException{kHostFunction, "Invalid URL (starts with '.')"};
    if (Contains(host, "..")) throw CUrlException{kHostFunction, "Invalid URL (containing '..')"};
}

// Spares nearly every host name the attempts to read it as an address.
bool MayBeAddress(std::string_view host) { return !host.empty() && (!IsAlpha(host.front()) || Contains(host, ':')); }

}  // namespace

std::string_view UrlSchemeName(UrlScheme scheme) { return kSchemes[static_cast<size_t>(scheme)].name; }

CNewUrlParser::CNewUrlParser(std::string_view text, bool validateHost) {
    text = Trim(UpToNul(text));
    raw_ = text.substr(0, kMaxLength);
    if (raw_.size() < kMinLength) throw CUrlException{kParseFunction, "URL too short" + raw_};

    UnescapeUrl(raw_);
    Split(text.size() > raw_.size());
    BuildNormalizedUrl(validateHost);
    if (normalized_.empty()) throw CUrlException{kParseFunction, "Invalid URL " + raw_};
}

CNewUrlParser::Span CNewUrlParser::RawSpan(std::string_view part) const {
    return {static_cast<uint16_t>(part.data() - raw_.data()), static_cast<uint16_t>(part.size())};
}

CNewUrlParser::Span CNewUrlParser::NormalizedSince(size_t start) const {
    return {static_cast<uint16_t>(start), static_cast<uint16_t>(normalized_.size() - start)};
}

void CNewUrlParser::Split(bool shortened) {
    std::string_view rest = raw_;
    const std::string_view head = UpToDelimiter(rest);
    if (head.ends_with(':') && head.size() < rest.size() && IsUrlSlash(rest[head.size()])) {
        scheme_ = SchemeNamed(head.substr(0, head.size() - 1));
        port_ = kSchemes[static_cast<size_t>(scheme_)].port;
        rest = TrimLeft(rest.substr(head.size()), IsUrlSlash);
    } else if (head.empty() && !Contains(rest, ":/") && !Contains(rest, ":\\")) {
        rest = TrimLeft(rest, IsUrlSlash);
        if (rest.empty()) throw CUrlException{kParseFunction, "Unhandle std::exception in URL: " + raw_};
    }

    const std::string_view authority = UpToDelimiter(rest);
    SplitHostAndPort(SplitCredentials(authority));
    SplitAfterAuthority(rest.substr(authority.size()), shortened);
}

std::string_view CNewUrlParser::SplitCredentials(std::string_view authority) {
    const size_t at = authority.find('@');
    if (at == npos) return authority;

    const std::string_view credentials = authority.substr(0, at);
    const size_t colon = credentials.find(':');
    userName_ = RawSpan(credentials.substr(0, colon));
    if (colon != npos) password_ = RawSpan(credentials.substr(colon + 1));
    // Without a user name the '@' separates nothing: the host of "@h" is "@h".
    return userName_.length > 0 ? authority.substr(at + 1) : authority;
}

void CNewUrlParser::SplitHostAndPort(std::string_view text) {
    size_t colon = text.find(':');
    const size_t opening = text.substr(0, colon).find('[');
    const size_t closing = text.find(']', opening);
    bracketedHost_ = closing != npos;
    if (bracketedHost_) {
        rawHost_ = RawSpan(text.substr(opening + 1, closing - opening - 1));
        colon = text.find(':', closing);
    } else {
        rawHost_ = RawSpan(text.substr(0, colon));
    }

    const int32_t port = colon == npos ? 0 : ParseInt32(text.substr(colon + 1));
    if (port >= 1 && port <= kHighestPort) port_ = port;
}

// A separator at the very end starts nothing, and a '?' or '#' there stays in the path. The end meant is that of the
// text as it was given: once that has been cut or unescaped, no character stands there.
void CNewUrlParser::SplitAfterAuthority(std::string_view rest, bool shortened) {
    if (rest == "/" && !shortened) return;

    const size_t hash = rest.find('#');
    size_t pathLength = std::min({rest.find('?'), hash, rest.size()});
    if (pathLength > 0 && pathLength + 1 == rest.size() && !shortened) pathLength = rest.size();
    rawPath_ = RawSpan(rest.substr(0, pathLength));
    if (pathLength == rest.size()) return;

    if (pathLength != hash) rawQuery_ = RawSpan(rest.substr(0, hash).substr(pathLength + 1));
    if (hash != npos) fragment_ = RawSpan(rest.substr(hash + 1));
}

void CNewUrlParser::BuildNormalizedUrl(bool validateHost) {
    normalized_.reserve(raw_.size());
    NormalizeHost(validateHost);
    host_ = NormalizedSince(0);
    if (port_ != kDefaultPort) (normalized_ += ':') += std::to_string(port_);

    const size_t pathStart = normalized_.size();
    AppendNormalizedPath(normalized_, GetRawPath());
    path_ = NormalizedSince(pathStart);
    pathTokenCount_ = static_cast<int32_t>(std::ranges::count(GetPath(), '/'));

    query_ = NormalizedSince(normalized_.size());
    if (rawQuery_.length > 0) {
        const size_t queryStart = (normalized_ += '?').size();
        AppendNormalizedQuery(normalized_, GetRawQuery());
        if (normalized_.size() > queryStart) {
            query_ = NormalizedSince(queryStart);
        } else {
            normalized_.pop_back();
        }
    }
    if (fragment_.length > 0) (normalized_ += '#') += GetFragment();
}

// The host is the first thing in the normalised URL.
void CNewUrlParser::NormalizeHost(bool validateHost) {
    std::string& host = normalized_;
    host = GetRawHost();
    if (host.empty()) return;

    if (!bracketedHost_) {
        std::erase(host, ' ');
        if (validateHost && !std::ranges::all_of(host, IsUrlPrintable)) {
            throw CUrlException{"CNewUrlParser::ValidateHost", "Invalid character"};
        }
        if (host.ends_with('.')) host.pop_back();
        CheckHostName(host);
    }
    if (const auto address = MayBeAddress(host) ? NormalizeIPAddress(host) : std::nullopt) {
        host = *address;
        isIP_ = true;
    } else if (bracketedHost_) {
        throw CUrlException{"CNewUrlParser::NormalizeIPV6()", "invalid ipv6"};
    } else {
        MakeLower(host);
    }
}

void CNewUrlParser::RemoveHostPrefix(size_t length) {
    const auto removed = static_cast<uint16_t>(std::min<size_t>(length, host_.length));
    normalized_.erase(0, removed);
    host_.length -= removed;
    path_.offset -= removed;
    query_.offset -= removed;
}

std::string CNewUrlParser::Dump() const {
    const std::string stars(password_.length, '*');
    const std::string maskedUrl = std::string(raw_).replace(password_.offset, password_.length, stars);
    return FormatString(
        "IsIP:\t\t%d\n"
        "RawURL:\t%s\n"
        "NormalizeURL\t%s\n"
        "Protocol:     \t%.*s\n"
        "User Name:    \t%.*s\n"
        "User Password: %s\n"
        "Host:         \t%.*s\n"
        "Raw Host:\t%.*s\n"
        "Host Tokens\t%d\n"
        "Port:         \t%d\n"
        "PATH:          %.*s\n"
        "Raw PATH\t%.*s\n"
        "PATH Tokens\t%d\n"
        "Raw Q Params: \t%.*s\n"
        "Raw Fragment:  %.*s\n"
        "Normalized Q Params: %.*s\n",
        isIP_, maskedUrl.c_str(), normalized_.c_str(), KWB_SV(UrlSchemeName(scheme_)), KWB_SV(GetUserName()),
        stars.c_str(), KWB_SV(GetHost()), KWB_SV(GetRawHost()), hostTokenCount_, port_, KWB_SV(GetPath()),
        KWB_SV(GetRawPath()), pathTokenCount_, KWB_SV(GetRawQuery()), KWB_SV(GetFragment()), KWB_SV(GetQuery()));
}

}  // namespace kwb
