/*
 * Opens a UDP socket on the configured address and port and, if that works, starts a thread that
 * receives requests and sends back what CSnmpTextProtocol makes of them. The thread begins only
 * once the socket is open, and from then on it is the one that uses the socket, also when it is
 * opened anew. A request is answered before the next is received, so one buffer is enough.
 */
#include "stats/stats_listener.hpp"

#include <array>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "stats/text_protocol.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMaxRequestSize = 1024;

}  // namespace

StatsListener::StatsListener(StatServerConfig config, const EngineMib& mib) : config_(std::move(config)), mib_(mib) {
    socket_.SetReuseAddress(true);
    socket_.SetRecvTimeout(kwb::kForever);
    if (!InitSocket()) return;

    kwb::KwbTrace("Stats server listening on port %s", config_.port.c_str());
    worker_ = kwb::KWBThread::Create([this] { WorkerThread(); });
}

bool StatsListener::InitSocket() {
    // The range is checked in 32 bits before the port is narrowed: "70000" is above 65535 and is
    // refused, where a bare cast would make it 4464.
    const int32_t port = kwb::ParseInt32(config_.port);
    // Text that is no number names a socket path, which is not served.
    if (port == 0) {
        kwb::KwbTraceDiag(kwb::kDiagError,
                          "Can't init unix Socket on windows machine, please configure StatsServer to work with UDP\n");
        return false;
    }
    // A number that is no port fails like a port in use, without a word.
    if (port < 0 || port > UINT16_MAX) return false;
    try {
        socket_.Create({kwb::SocketType::Datagram, config_.bindingAddress, static_cast<uint16_t>(port)});
        return true;
    } catch (const kwb::KWBSocketExcep&) {
        return false;
    }
}

// Stopping the thread unwinds it out of the receive.
void StatsListener::WorkerThread() {
    std::array<char, kMaxRequestSize> buffer;
    try {
        for (;;) {
            const auto datagram = socket_.RecvFrom(buffer);
            // A request of more than kMaxRequestSize bytes arrives truncated and gets no reply.
            if (!datagram || datagram->size == 0 || datagram->truncated) continue;
            Reply({buffer.data(), datagram->size}, datagram->sender);
        }
    } catch (const kwb::KWBSocketExcep& error) {
        kwb::KwbTrace("CStatsServer::WorkerThread() - ServerSocketExcep: %d-%s", error.Error(), error.what());
    }
}

void StatsListener::Reply(std::string_view request, kwb::SocketAddress client) {
    try {
        // What Root() returns lasts to the end of the full expression, and so until the reply is
        // sent.
        socket_.SendTo(CSnmpTextProtocol(*mib_.Root()).Answer(request), client);
    } catch (const kwb::KWBSocketExcep& error) {
        // A failed send must not end the loop in WorkerThread, so the error stops here and the
        // same port is opened again.
        InitSocket();
        kwb::KwbTrace("CStatsServer::WorkerThread() - Client SocketException: %d-%s", error.Error(), error.what());
    }
}

}  // namespace VORNSDK
