#include "settings/config/ip_ignore_list.hpp"

#include <algorithm>
#include <string>

#include "kwb/net/parse_ipv4.hpp"

namespace VORNSDK {

namespace {

kwb::IPv4Network ParseEntry(std::string_view entry) {
    const size_t colon = std::min(entry.find(':'), entry.size());
    std::string mask(entry.substr(colon));
    std::erase(mask, ':');
    return {.address = kwb::ParseIPv4(entry.substr(0, colon)).value, .mask = kwb::ParseIPv4(mask).value};
}

}  // namespace

CIpIgnoreList::CIpIgnoreList(std::string_view list) : isEmpty_(list.empty()) {
    if (isEmpty_) return;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        networks_.Insert(ParseEntry(list.substr(start, end - start)), kIgnored);
        start = end + 1;
    }
    networks_.Compress();
}

}  // namespace VORNSDK
