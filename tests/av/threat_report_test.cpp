/*
 * Makes the centre spoil the answer to a threat report and checks which trace line tells of it.
 * Each case pairs a way of sending with a fault, and the expected line names the code that caught
 * the failure: the queued request or the session itself. An exception that left ReportAVThreat
 * would fail the test.
 */
#include "av/threat_report.hpp"

#include <gmock/gmock.h>

#include "tests/support/center_link.hpp"
#include "tests/support/trace_reader.hpp"

namespace VORNSDK {
namespace {

using standin::Op;

TEST(ThreatReport, AFailureIsTracedAndNeverThrown) {
    constexpr char kQueued[] = "";
    constexpr char kAtOnce[] = "WebSecZeroLatencyMode=0";
    const standin::Fault refused{.op = Op::ReportAVThreat, .status = 516};
    const standin::Fault garbled{.op = Op::ReportAVThreat, .wrongMagic = true};
    // Dropped every time, so that a repeated attempt could not succeed and hide the error.
    const standin::Fault dropped{.op = Op::ReportAVThreat, .times = standin::Fault::kAlways, .drop = true};
    const struct {
        const char* keys;
        standin::Fault fault;
        const char* line;
    } cases[] = {
        {kQueued, garbled, "Request::Execute()] Failed to report AV threat, reqio exception caught "},
        {kQueued, dropped, "Request::OnError()] Error=52"},
        {kAtOnce, refused, "[CSession::ReportAVThreat()] Failed to report AV threat Exception: 300-"},
        {kAtOnce, garbled, "[CSession::ReportAVThreat()] Failed to report AV threat reqio exception: "},
    };
    const auto detections = kwb::MakeRef<CAVDetectionResultList>();
    detections->Add({.type = 1});
    for (const auto& c : cases) {
        standin::Center center;
        center.Script(c.fault);
        test::CenterLink link(center, c.keys);
        // Reads the trace from before the report, so that a line written during the call is not
        // missed.
        test::TraceReader trace;
        ReportAVThreat(*link.broker.GetSession(), *detections);
        EXPECT_TRUE(trace.WaitFor(c.line)) << c.line << " is not in\n" << trace.Text();
    }
}

}  // namespace
}  // namespace VORNSDK
