#pragma once

#include <string>

#include "center/session.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/raw_server.hpp"
#include "tests/support/resident_memory.hpp"

namespace test {

// How much the resident memory grows while a session reads one answer with a body of `size` bytes, in MiB. The centre
// has its answer ready before the measurement begins, so that the figure is the engine's alone.
inline double ReplyFootprintMegabytes(size_t size, const std::string& moreConfig) {
    const std::string answer = RawResponse("200 OK", std::string(size, 'r'));
    const RawServer centre([&](RawConnection& peer) {
        while (peer.Read()) peer.Send(answer);
    });
    const standin::Center unused;
    CenterLink link(unused, "Port=" + std::to_string(centre.Port()) + ";" + moreConfig);
    VORNSDK::CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);

    ResetResidentPeak();
    const double before = ResidentMegabytes();
    // Its answer is not read, only received.
    session.ReportFalseMessage("x", VORNSDK::FalseMessageKind::FalseNegative, 0);
    return PeakResidentMegabytes() - before;
}

}  // namespace test
