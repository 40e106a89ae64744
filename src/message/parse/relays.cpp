#include "message/parse/relays.hpp"

#include <algorithm>

#include "kwb/net/parse_ipv4.hpp"
#include "message/parse/header_fields.hpp"
#include "message/parse/ip_finder.hpp"
#include "settings/config/configuration.hpp"

namespace VORNSDK {
namespace {

std::vector<std::string> AllRelays(const HeaderFields& fields) {
    std::vector<std::string> relays;
    const auto add = [&](std::string_view value) {
        if (auto address = FindIP(value)) relays.push_back(std::move(*address));
    };
    for (const kwb::CHeaderIterator& header : fields.Received()) add(header.GetValue());
    add(fields.Value(HeaderFields::OriginatingIp));
    return relays;
}

}  // namespace

std::vector<std::string> CollectReceivedIPs(const HeaderFields& fields, const Configuration& config,
                                            std::string& senderIp) {
    std::vector<std::string> relays = AllRelays(fields);
    const CIpIgnoreList& ignored = config.ipIgnoreList;
    const auto sender = std::ranges::find_if(relays, [&](const std::string& relay) {
        return ignored.IsEmpty() ? relay == senderIp : !ignored.Contains(kwb::ParseIPv4(relay).value);
    });
    if (sender != relays.end()) {
        senderIp = *sender;
        relays.erase(relays.begin(), sender + 1);
    } else if (!ignored.IsEmpty()) {
        relays.clear();
    }
    relays.resize(std::min<size_t>(relays.size(), config.classification.maxExtIPs));
    return relays;
}

}  // namespace VORNSDK
