/*
 * Builds the report of a scan's detections and submits it to the Center. The body is the message's
 * part, or zeros in its place, followed by one string with a line for each detection. Failures
 * reach the trace by two routes: a CException thrown while building or submitting is caught in
 * ReportAVThreat, and a later failure arrives at the completion object. Neither is passed on to
 * the caller.
 */
#include "av/threat_report.hpp"

#include <algorithm>

#include "av/detection_names.hpp"
#include "kwb/base/trace.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

// A ClassifyMessage body in which every text, count and number is zero.
constexpr char kNoMessage[17] = {};

// Puts the index before a colon and the fields after it, parted by commas. An object name such as
// "a\nb" comes out as "a b", so one detection always stays on one line.
std::string DetectionLine(int index, const CAVDetectionResult& detection) {
    std::string line = std::to_string(index) + ':';
    line.append(ScanResultName(detection.GetResult())) += ',';
    line.append(DetectionTypeName(detection.GetDetectionType())) += ',';
    line.append(DetectionAccuracyName(detection.GetDetectionAccuracy())) += ',';
    line.append(detection.GetDetectionName()) += ',';
    line.append(detection.GetObjectName()).append(detection.GetArchiveName()) += ',';
    line.append(detection.GetMD5());
    // The names come from the scanned content, and must not pass for further lines.
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string DetectionLines(const CAVDetectionResultList& detections) {
    std::string lines;
    int index = 0;
    for (const auto& detection : detections) {
        // The separator goes before each line but the first, so three detections give two line
        // feeds and none at the end. An empty list gives the empty text.
        if (index > 0) lines += '\n';
        lines += DetectionLine(index++, *detection);
    }
    return lines;
}

class CCURLWrapperReportAVThreatRequest final : public IExchangeCompletion {
public:
    // There is no reply to decode, so a report that succeeds leaves no trace here.
    CProtocolResponseOP* Reply() override { return nullptr; }
    void OnReply(CSession&) override {}

    // Each kind of failure has its own wording in the trace. Just a transport error is traced by
    // its bare code; the refused and unreadable kinds add the text that came with them.
    void OnFailure(const ExchangeFailure& failure) override {
        switch (failure.kind) {
            case ExchangeFailure::Kind::Transport:
                return kwb::KwbTrace("[%s:%d] [CCURLWrapperReportAVThreatRequest::OnError()] Error=%d", KWB_HERE,
                                     failure.code);
            case ExchangeFailure::Kind::Unreadable:
                return TraceFailure(", reqio exception caught " + Detail(failure));
            case ExchangeFailure::Kind::Refused:
                return TraceFailure(" " + Detail(failure));
            case ExchangeFailure::Kind::Unknown:
                return TraceFailure(" Unknown error");
        }
    }

private:
    static std::string Detail(const ExchangeFailure& failure) {
        // Code 12 with the text "denied" gives "12:denied".
        return std::to_string(failure.code) + ':' + failure.text;
    }

    static void TraceFailure(const std::string& cause) {
        kwb::KwbTrace("[%s:%d] [CCURLWrapperReportAVThreatRequest::Execute()] Failed to report AV threat%s", KWB_HERE,
                      cause.c_str());
    }
};

// The text for an unreadable reply already carries a code of its own.
std::string Describe(const CException& error) {
    if (std::string_view(error.Text()).starts_with("reqio exception")) return error.Text();
    // Code 5 with the text "denied" gives "Exception: 5-denied".
    return kwb::FormatString("Exception: %d-%s", error.Code(), error.Text());
}

}  // namespace

void ReportAVThreat(CSession& session, const CAVDetectionResultList& detections, const IWriteableObject* message) try {
    const InlineRequestOP request(OpCode::ReportAVThreat, [&](QVStream& stream) {
        if (message) {
            message->Write(stream);
        } else {
            // The part is written even without a message, because the detection lines follow it in
            // the body. The length is given explicitly, since the bytes are all zero and a length
            // counted up to the first NUL would be 0.
            WriteRawBytes(stream, {kNoMessage, sizeof kNoMessage});
        }
        WriteString32(stream, DetectionLines(detections));
    });
    // The returned value is dropped on purpose: what happens to the request from here on is told
    // to the completion object.
    static_cast<void>(session.Submit(request, kwb::MakeRef<CCURLWrapperReportAVThreatRequest>()));
} catch (const CException& error) {
    kwb::KwbTrace("[%s:%d] [CSession::ReportAVThreat()] Failed to report AV threat %s", KWB_HERE,
                  Describe(error).c_str());
}

}  // namespace VORNSDK
