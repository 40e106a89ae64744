#include "message/reports/sample_form.hpp"

#include "core/stream.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/random.hpp"
#include "kwb/threads/cancellation.hpp"
#include "message/model/sender_id.hpp"

namespace VORNSDK {
namespace {

constexpr char kUsualBoundary[] = "XXXYYY";
constexpr size_t kMessageBudget = 65536;

std::string HeaderLine(std::string_view name, std::string_view value) {
    std::string line = std::string(name).append(": ").append(value);
    std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
    return line + "\r\n";
}

std::string SenderBlock(std::string_view refId, const CSenderID& sender) {
    return HeaderLine("X-ZYLO-RefID", refId) + HeaderLine("X-ZYLO-SenderID", sender.sender) +
           kwb::FormatString(
               "X-ZYLO-SenderID-TotalMessages: %d\r\n"
               "X-ZYLO-SenderID-TotalSuspected: %d\r\n"
               "X-ZYLO-SenderID-TotalSpam: %d\r\n"
               "X-ZYLO-SenderID-Threshold: %d\r\n",
               sender.totals[SenderCount::Messages], sender.totals[SenderCount::Suspected],
               sender.totals[SenderCount::Spam], sender.threshold);
}

// Stops when one more chunk like the last would use up the budget, so full chunks end at 61,440 bytes.
std::string ReadBeginning(IStream& stream) {
    const kwb::CAutoDisableCancel inHostCode;  // an asynchronous classification ends on an engine thread
    std::string bytes;
    char chunk[kStreamChunkSize];
    stream.Seek(0);
    while (const size_t count = stream.Read(chunk)) {
        bytes.append(chunk, count);
        if (bytes.size() + count >= kMessageBudget) break;
    }
    return bytes;
}

std::string BoundaryAround(std::string_view content) {
    std::string boundary = kUsualBoundary;
    while (kwb::Contains(content, boundary)) {
        boundary = kwb::FormatString("%s%08x", kUsualBoundary, kwb::RandomNumber());
    }
    return boundary;
}

}  // namespace

SampleForm BuildSampleForm(std::string_view refId, const CSenderID& sender, IStream& message) {
    const std::string content = SenderBlock(refId, sender) + ReadBeginning(message);
    const std::string boundary = BoundaryAround(content);
    const std::string partHeader = kwb::FormatString(
        "--%s\r\nContent-Disposition: form-data; name=\"pakor\"; filename=\"pakor\"\r\nContent-Type: "
        "text/plain\r\n\r\n",
        boundary.c_str());
    return {.boundary = boundary, .body = partHeader + content + "\r\n--" + boundary + "--"};
}

}  // namespace VORNSDK
