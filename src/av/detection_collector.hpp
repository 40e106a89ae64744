#pragma once

#include <string>

#include "av/detection_result.hpp"
#include "av/scan_library.hpp"
#include "core/stats_collector.hpp"

namespace VORNSDK {

// Chooses the counters.
enum class ScanKind { Object, Message };

// Turns the events of one scan into its list of detections. An object yields one at most: the last one reported before
// the object's end.
class DetectionCollector {
public:
    DetectionCollector(const ScanLibrary& library, VseHandle handle, CStatsCollector& stats, ScanKind kind)
        : library_(library), handle_(handle), stats_(stats), isMessage_(kind == ScanKind::Message) {}

    // Runs inside the library.
    void OnScanEvent(uint32_t event) noexcept;

    // Empty when something was detected but nothing could be recorded, as an empty list would call the object clean.
    kwb::CRefCount<CAVDetectionResultList> Results() const;

private:
    void HandleDetection();
    void HandleEndProcessing();
    void ReadObjectDetails();
    void FlushDetection();
    void DropPending();

    int32_t ReadNumber(VseQuery query, int32_t& number) const;
    int32_t ReadText(VseQuery query, std::string& text) const;
    int32_t ReadMD5(std::string& text) const;

    const ScanLibrary& library_;
    const VseHandle handle_;
    CStatsCollector& stats_;
    const bool isMessage_;

    Detection pending_;  // There is none while its type is 0.
    bool lostDetection_ = false;
    const kwb::CRefCount<CAVDetectionResultList> list_ = kwb::MakeRef<CAVDetectionResultList>();
};

}  // namespace VORNSDK
