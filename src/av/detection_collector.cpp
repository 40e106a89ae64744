/*
 * Listens to the library's events during a scan and gathers what it says about each infected
 * object. A detection event fills pending_ by querying the scan handle, and the end-of-object
 * event adds the scan status and moves the entry to the list. A detection that cannot be read is
 * dropped but remembered in lostDetection_, so Results can tell a lost detection from a clean
 * object.
 */
#include "av/detection_collector.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/digest.hpp"
#include "kwb/base/hex.hpp"
#include "kwb/base/trace.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kDetailBufferSize = 10240;

}  // namespace

// The library is the caller, so no exception may leave. One that is thrown counts as a lost
// detection.
void DetectionCollector::OnScanEvent(uint32_t event) noexcept try {
    switch (event) {
        case VSE_EVENT_DETECTION:
            return HandleDetection();
        case VSE_EVENT_END_OF_OBJECT:
            return HandleEndProcessing();
        case VSE_EVENT_OTHER:
            return;
        default:
            kwb::KwbTrace("OnScanEvent: received unknown event id: %d", static_cast<int>(event));
    }
} catch (...) {
    DropPending();
}

kwb::CRefCount<CAVDetectionResultList> DetectionCollector::Results() const {
    // A type still pending means that a detection came without its end-of-object event. Null is
    // returned only while the list is empty, so detections already recorded are kept even if
    // another was lost.
    const bool unrecorded = lostDetection_ || pending_.type != 0;
    return unrecorded && list_->GetCount() == 0 ? nullptr : list_;
}

void DetectionCollector::HandleDetection() {
    if (const int32_t error = ReadNumber(VSE_GET_DETECTION_TYPE, pending_.type)) {
        kwb::KwbTrace("[CAVEngine::HandleDetection()] Unable to obtain detection type: %d", error);
        return DropPending();
    }
    if (const int32_t error = ReadNumber(VSE_GET_DETECTION_ACCURACY, pending_.accuracy)) {
        kwb::KwbTrace("[CAVEngine::HandleDetection()] Unable to obtain detection accuracy: %d", error);
        pending_.accuracy = 0;
        return;
    }
    ReadObjectDetails();
    if (const int32_t error = ReadText(VSE_GET_DETECTION_NAME, pending_.name)) {
        kwb::KwbTrace("[CAVEngine::HandleDetection()] Unable to obtain detection name: %d", error);
        return DropPending();
    }
    // Counts events, not list entries: two fully read detections in one object add two here,
    // though only the last reaches the list.
    ++(isMessage_ ? stats_.avTotalMessagesThreats : stats_.avTotalObjectsThreats);
}

void DetectionCollector::HandleEndProcessing() {
    if (const int32_t error = ReadNumber(VSE_GET_SCAN_STATUS, pending_.result)) {
        kwb::KwbTrace(" CAVEngine::HandleEndProcessing Unable to obtain scan status: %d", error);
        // With the type set to 0, the flush below adds nothing. The object still counts as
        // scanned.
        if (pending_.type != 0) DropPending();
    }
    FlushDetection();
    ++(isMessage_ ? stats_.avTotalItemsScannedInMessages : stats_.avTotalItemsScannedInObjects);
}

// These details are optional: a failed query is traced and leaves its text empty, while a missing
// type or name drops the detection.
void DetectionCollector::ReadObjectDetails() {
    if (const int32_t error = ReadText(VSE_GET_OBJECT_NAME, pending_.objectName)) {
        kwb::KwbTrace("[CAVEngine::HandleDetection()] Unable to obtain object name: %d, continuing", error);
    }
    if (const int32_t error = ReadText(VSE_GET_ARCHIVE_NAME, pending_.archiveName)) {
        kwb::KwbTrace("[CAVEngine::HandleDetection()] Unable to obtain object archive name: %d, continuing", error);
    }
    if (const int32_t error = ReadMD5(pending_.md5)) {
        kwb::KwbTrace("[CAVEngine::HandleDetection()] Unable to obtain MD5 of the infected object: %d", error);
    }
}

void DetectionCollector::FlushDetection() {
    // Resets the entry whether or not it is recorded, so nothing carries over to the next object.
    Detection finished = std::exchange(pending_, {});
    if (finished.type != 0) list_->Add(std::move(finished));
}

void DetectionCollector::DropPending() {
    pending_.type = 0;
    // Stays set for the rest of the scan.
    lostDetection_ = true;
}

int32_t DetectionCollector::ReadNumber(VseQuery query, int32_t& number) const {
    return library_.Calls().get(handle_, query, 0, &number, sizeof number);
}

int32_t DetectionCollector::ReadText(VseQuery query, std::string& text) const {
    char buffer[kDetailBufferSize] = {};
    const int32_t result = library_.Calls().get(handle_, query, 0, buffer, sizeof buffer);
    // Cleared on failure, because a second detection in the same object reuses pending_ and would
    // otherwise keep the first one's text.
    text = result == VSE_OK ? kwb::UpToNul({buffer, sizeof buffer}) : "";
    return result;
}

int32_t DetectionCollector::ReadMD5(std::string& text) const {
    kwb::KWBMD5::Bytes digest{};
    const int32_t result = library_.Calls().get(handle_, VSE_GET_DIGEST, VSE_DIGEST_MD5, digest.data(), digest.size());
    // Two digits for each byte, so the 16 bytes of an MD5 give 32 characters.
    text = result == VSE_OK ? kwb::ToUpper(kwb::ToHex(digest)) : "";
    return result;
}

}  // namespace VORNSDK
