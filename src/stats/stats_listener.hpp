#pragma once

#include "kwb/net/socket.hpp"
#include "kwb/threads/thread.hpp"
#include "settings/config/stat_server_config.hpp"
#include "stats/engine_mib.hpp"

namespace VORNSDK {

// Answers UDP requests from a MIB that has been built, one at a time, on a thread that ends with this object.
class StatsListener {
public:
    // Stays idle when the socket cannot be opened.
    StatsListener(StatServerConfig config, const EngineMib& mib);

private:
    bool InitSocket();
    void WorkerThread();
    void Reply(std::string_view request, kwb::SocketAddress client);

    const StatServerConfig config_;
    const EngineMib& mib_;
    kwb::KWBSocket socket_;
    kwb::CRefCount<kwb::KWBThread> worker_;
};

}  // namespace VORNSDK
