#pragma once

#include <string>

namespace VORNSDK {

// Port and address are empty while the server is disabled.
struct StatServerConfig {
    bool disabled = true;
    std::string port;  // A port number, or the path of a unix socket.
    std::string bindingAddress;
};

}  // namespace VORNSDK
