/*
 * Scans one object, either a file or a stream, on a library context that the scanner owns. Each
 * call makes a fresh collector tied to that context's handle, and the library's events fill it
 * while the scan runs. Files are handed over as an open descriptor, streams as one block of
 * memory. Only a scan that ran to its end returns the collector's results; otherwise they are
 * dropped and the caller gets null.
 */
#include "av/scanner.hpp"

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/big_buffer.hpp"
#include "kwb/io/file_system.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

// The number of bytes of a stream that are held in memory before the copy spills into a file in
// the temp folder.
constexpr size_t kStreamMemoryLimit = 4096;

// Turns the library's result, or an exception from the call, into a plain yes or no. Cancellation
// is the exception: it has to go on unwinding the thread, so it is rethrown before the rest is
// swallowed.
template <class Scan>
bool RunInLibrary(const char* description, Scan scan) try {
    const int32_t result = scan();
    kwb::KwbTrace("[%s:%d] [CAVScanner::ClassifyObject] %s result [%d]", KWB_HERE, description, result);
    return result >= VSE_OK;
} catch (...) {
    kwb::RethrowIfCancellation();
    kwb::KwbTrace("[%s:%d] [CAVScanner::ClassifyObject] exception caught during AV engine execution", KWB_HERE);
    return false;
}

}  // namespace

// The try covers the member initialisers, as that is where InitScanner can throw. The members
// cannot be used in the handler, which just traces and rethrows.
CAVScanner::CAVScanner(CAVEngine& engine, const CSettings& settings) try
    : engine_(engine), settings_(settings), context_(engine.InitScanner(settings)) {
} catch (const CException&) {
    kwb::KwbTrace("CAVScanner:CAVScanner() Failed to Initialize Scanner");
    throw;
}

kwb::CRefCount<CAVDetectionResultList> CAVScanner::ClassifyObject(const ScanTarget& target) {
    engine_.UpdateScanContext(settings_);
    DetectionCollector collector(engine_.Library(), context_->Handle(), engine_.Stats(), target.kind);
    const bool complete =
        target.stream ? ScanStream(*target.stream, target.name, collector) : ScanFile(target.name, collector);
    return complete ? collector.Results() : nullptr;
}

bool CAVScanner::ScanFile(const std::string& path, DetectionCollector& collector) {
    kwb::KwbTrace("[%s:%d] [CAVScanner::ClassifyObject] Stream is NULL for file %s", KWB_HERE, path.c_str());
    // Stays open until the scan returns, because the library reads through this descriptor.
    const kwb::CHandle file = kwb::OpenRegularFile(path);
    if (!file) {
        kwb::KwbTrace("[%s:%d] [CAVScanner::ClassifyObject] Failed to open file %s", KWB_HERE, path.c_str());
        return false;
    }
    return RunInLibrary("Scanning", [&] { return context_->ScanFile(path, file.Get(), collector); });
}

bool CAVScanner::ScanStream(IStream& stream, const std::string& name, DetectionCollector& collector) try {
    kwb::KwbTrace("[%s:%d] [CAVScanner::ClassifyObject] Stream is NOT NULL for file %s", KWB_HERE, name.c_str());
    kwb::KWBBigBuffer buffer(kStreamMemoryLimit, {.directory = settings_.Config().folders.temp, .suffix = "tmp"});
    // The host may already have read from the stream, so the copy starts again from its beginning.
    stream.Seek(0);
    ReadToEnd(stream, [&](std::string_view chunk) { buffer.Write(chunk); });
    // The view points into `buffer`, which therefore has to outlive the scan.
    const std::string_view data = buffer.GetData();
    return RunInLibrary("Buffered Scanning", [&] { return context_->ScanBuffer(name, data, collector); });
} catch (const kwb::KWBAppExcep&) {
    return false;  // The spill file failed, which has been traced.
}

}  // namespace VORNSDK
