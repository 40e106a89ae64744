#include "center/machine_ip.hpp"

#include <optional>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/format.hpp"
#include "kwb/http/http_url.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/net/resolver.hpp"
#include "kwb/net/socket.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

// Connecting a datagram socket sends nothing, but makes the system choose a route.
std::optional<std::string> GetLocalMachineIP(std::string_view centerAddress) try {
    if (centerAddress.empty()) return std::nullopt;
    kwb::KWBSocket socket;
    socket.Create({.type = kwb::SocketType::Datagram});
    if (!socket.Connect(centerAddress, kwb::http::kDefaultHttpPort)) return std::nullopt;
    return kwb::FormatIPv4(socket.GetLocalAddress().address);
} catch (const kwb::KWBSocketExcep&) {
    return std::nullopt;
}

}  // namespace

std::string GetMachineIP(std::string_view centerAddress) try {
    if (std::optional<std::string> address = GetLocalMachineIP(centerAddress)) return *address;
    const std::vector<std::string> addresses = kwb::GetLocalIPAddresses();
    if (addresses.empty()) throw CGeneralError(kErrorGeneral, "Failed to detect machine IP");
    return addresses.front();
} catch (const kwb::KWBSocketExcep& error) {
    throw CGeneralError(kErrorGeneral,
                        kwb::FormatString("Failed to get machine IP. Error %d - %s", error.Error(), error.what()));
}

}  // namespace VORNSDK
