#include "message/reports/message_reports.hpp"

#include "center/session_broker.hpp"
#include "core/stats_collector.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/static_downloader.hpp"
#include "kwb/io/big_buffer.hpp"
#include "message/model/class_result.hpp"
#include "message/model/message.hpp"
#include "message/reports/sample_form.hpp"
#include "settings/download_options.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kCollectedSampleMemoryLimit = 102400;
constexpr int32_t kCollectedSampleValue = 1;

struct FalseMessageReport {
    FalseMessageKind kind;
    int32_t value;
    StatCounter& requests;
    StatCounter& errors;
};

IStream& StreamOf(const CMessage* message) {
    if (!message || !message->stream) throw CLogicError(kErrorInvalidArgument, "Message Stream not initialized");
    return *message->stream;
}

void SendFalseMessageReport(CSessionBroker& broker, const CMessage* message, const FalseMessageReport& report) try {
    ++report.requests;
    const CPtr<CSession> session = broker.GetSession();
    const std::string bytes = ReadWholeStream(StreamOf(message));
    if (!bytes.empty()) session->ReportFalseMessage(bytes, report.kind, static_cast<uint16_t>(report.value));
} catch (const CException&) {
    ++report.errors;
    throw;
}

void Upload(const SampleForm& form, const CSettings& settings, kwb::HostResolverFunction resolver) {
    kwb::http::KWBStaticContent content(
        {.sources = settings.Ext().outbound.sampleUrls,
         .spill = {.directory = settings.Config().folders.temp, .prefix = "dravik", .suffix = "smp"}});
    content.Append(form.body);

    kwb::http::DownloaderOptions options = DownloadTransport(settings);
    options.resolver = resolver;
    options.method = kwb::http::HttpMethod::Post;
    kwb::http::KWBStaticDownloader uploader(std::move(options));
    uploader.SetMultipartBoundary(form.boundary);
    uploader.Download(content);
}

}  // namespace

void MessageReports::ReportFP(const CMessage* message, int32_t value) const {
    SendFalseMessageReport(broker_, message,
                           {.kind = FalseMessageKind::FalsePositive,
                            .value = value,
                            .requests = stats_.vornTotalReportFPRequests,
                            .errors = stats_.vornTotalReportFPErrors});
}

void MessageReports::ReportFN(const CMessage* message, int32_t value) const {
    SendFalseMessageReport(broker_, message,
                           {.kind = FalseMessageKind::FalseNegative,
                            .value = value,
                            .requests = stats_.vornTotalReportFNRequests,
                            .errors = stats_.vornTotalReportFNErrors});
}

void MessageReports::SendSample(const CMessage* message, const CClass* result) const try {
    ++stats_.outBoundTotalSamplesSentCenter;
    kwb::KwbTrace("CMain::SendSample() Send Sample");
    const CPtr<CSession> session = broker_.GetSession();
    if (!result || !result->senderId) {
        kwb::KwbTrace("CMain::SendSample() SenderID not found");
        return;
    }
    const SampleForm form = BuildSampleForm(result->refId.Text(), *result->senderId, StreamOf(message));
    Upload(form, *session->GetSettings(), broker_.GetResolveHostCallback());
} catch (...) {
    kwb::RethrowIfCancellation();
    kwb::KwbTrace("CMain::SendSample(): Failed to send OS sample");
}

void MessageReports::SaveSample(const CMessage& message, uint32_t size) const {
    const CPtr<CSession> session = broker_.GetSession();
    kwb::KWBBigBuffer sample(
        kCollectedSampleMemoryLimit,
        {.directory = session->GetSettings()->Config().folders.temp, .prefix = "qvb_", .suffix = "tmp"});
    IStream& stream = StreamOf(&message);
    stream.Seek(0);
    for (char chunk[kStreamChunkSize]; sample.Size() < size;) {
        const size_t count = stream.Read(chunk);
        if (count == 0) break;
        sample.Write({chunk, count});
    }
    session->CollectMessage({.bytes = sample.GetData(),
                             .senderIp = message.envelope->senderIp,
                             .mailFrom = message.envelope->mailFrom,
                             .value = kCollectedSampleValue});
}

}  // namespace VORNSDK
