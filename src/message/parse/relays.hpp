#pragma once

#include <string>
#include <vector>

namespace VORNSDK {

struct Configuration;
class HeaderFields;

// The addresses of the relays beyond the sender, nearest first. With an IP_ignore_list the sender is the nearest relay
// outside it, which then replaces `senderIp`.
std::vector<std::string> CollectReceivedIPs(const HeaderFields& fields, const Configuration& config,
                                            std::string& senderIp);

}  // namespace VORNSDK
