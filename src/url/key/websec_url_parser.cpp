#include "url/key/websec_url_parser.hpp"

#include <algorithm>

#include "kwb/base/format.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/net/parse_ipv4.hpp"

namespace VORNSDK {
namespace {

constexpr std::string_view kWwwPrefix = "www.";
constexpr int32_t kAll = KeyDepth::kAll;
constexpr KeyDepth kDumpedDepths[] = {{kAll, kAll}, {kAll, 4}, {kAll, 3}, {kAll, 2}, {kAll, 1},
                                      {kAll, 0},    {2, 0},    {1, 0},    {0, 0}};

struct AddressRange {
    uint32_t first;
    uint32_t last;
};

constexpr AddressRange kLocalRanges[] = {
    {0x0A000000, 0x0AFFFFFF},  // 10/8
    {0x7F000000, 0x7FFFFFFF},  // 127/8
    {0xAC100000, 0xAC1FFFFF},  // 172.16/12
    {0xC0A80000, 0xC0A8FFFF},  // 192.168/16
};

}  // namespace

CWebSecUrlParser::CWebSecUrlParser(std::string_view url, const CEffectiveTldService& tldService, bool validateHost)
    : CNewUrlParser(url, validateHost), fldLength_(GetHost().size()) {
    if (!IsIP()) SplitHostName(tldService);
}

void CWebSecUrlParser::SplitHostName(const CEffectiveTldService& tldService) {
    const std::string_view host = GetHost();
    const EffectiveTld tld = tldService.GetEffectiveTld(host);
    tldTokenCount_ = tld.suffixLabels;
    isDefaultTld_ = tld.isDefault;
    isKnownSuffix_ = tld.isListed;

    // Even where it is the registered label: the Center knows "www.com" as "com".
    hadWwwPrefix_ =
        host.size() > kWwwPrefix.size() && host.starts_with(kWwwPrefix) && tld.suffixLabels < tld.hostLabels;
    if (hadWwwPrefix_) RemoveHostPrefix(kWwwPrefix.size());
    SetHostTokenCount(hadWwwPrefix_ ? tld.hostLabels - 1 : tld.hostLabels);
    fldLength_ = std::min(tld.domain.size(), GetHost().size());
}

std::string_view CWebSecUrlParser::GetSubDomain() const {
    if (GetSubDomainTokenCount() <= 0) return {};
    return GetHost().substr(0, GetHost().size() - fldLength_ - 1);
}

bool CWebSecUrlParser::IsLocalAddress() const {
    if (!IsIP()) return false;
    const std::string_view host = GetHost();
    if (const auto ipv6 = kwb::InetPton(kwb::AddressFamily::IPv6, host)) {
        const std::string shortForm = kwb::InetNtop(*ipv6);
        return shortForm == "::1" || shortForm.starts_with("fe80::");
    }
    const uint32_t address = kwb::ParseIPv4(host).value;
    return std::ranges::any_of(
        kLocalRanges, [&](const AddressRange& range) { return address >= range.first && address <= range.last; });
}

KeyVariant CWebSecUrlParser::BuildKeyVariant(KeyDepth depth) const {
    return {.host = HostAtDepth(depth.subDomain), .path = PathAtDepth(depth.path), .port = GetPort()};
}

std::string_view CWebSecUrlParser::HostAtDepth(int32_t depth) const {
    std::string_view host = GetHost();
    if (depth == kAll) return host;
    for (int32_t labels = GetSubDomainTokenCount(); labels > std::max(depth, 0); --labels) {
        host.remove_prefix(host.find('.') + 1);
    }
    return host;
}

std::string_view CWebSecUrlParser::PathAtDepth(int32_t depth) const {
    const std::string_view path = GetPath();
    if (depth == kAll || depth >= GetPathTokenCount()) return path;
    size_t end = path.find('/');
    for (int32_t kept = 0; kept < depth; ++kept) end = path.find('/', end + 1);
    return path.substr(0, end);
}

std::string CWebSecUrlParser::Dump() const {
    std::string report = CNewUrlParser::Dump();
    kwb::AppendFormat(report,
                      "FLD:    \t\t\t%.*s\n"
                      "TLD:\t\t\t\t\n"
                      "SubDomain\t\t\t%.*s\n"
                      "Key:\t\t\t\t%.*s\n"
                      "Tld tokens:\t\t\t%d\n"
                      "Host tokens:         \t\t%d\n"
                      "SubDomain tokens:\t\t%d\n\n",
                      KWB_SV(GetFld()), KWB_SV(GetSubDomain()), KWB_SV(GetKey()), tldTokenCount_, GetHostTokenCount(),
                      GetSubDomainTokenCount());
    for (const KeyDepth depth : kDumpedDepths) {
        kwb::AppendFormat(report, "%d,%d:\t\t%s\n", depth.subDomain, depth.path,
                          FormatKey(BuildKeyVariant(depth)).c_str());
    }
    return report;
}

}  // namespace VORNSDK
