#pragma once

#include <string>

namespace VORNSDK {

// Port and address are empty while the server is disabled.
struct StatServerConfig {
    bool disabled = true;
    std::string port;  // As configured; the server takes only a UDP port number.
    std::string bindingAddress;
};

}  // namespace VORNSDK
