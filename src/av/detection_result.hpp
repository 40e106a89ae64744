#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kwb/base/ref_count.hpp"
#include "vornsdk/handles.hpp"

namespace VORNSDK {

// What the scanning library says about one infected object. A text that it did not give is empty.
struct Detection {
    int32_t result = 0;    // a ZSDKAVResult: the scan status of the object
    int32_t type = 0;      // a ZSDKAVDetectionType, or a number beyond them
    int32_t accuracy = 0;  // a ZSDKAVAccuracy
    std::string name{};
    std::string objectName{};
    std::string archiveName{};
    std::string md5{};  // of the object, in upper-case hexadecimal
};

class CAVDetectionResult final : public kwb::CRefCountNumber {
public:
    explicit CAVDetectionResult(Detection detection) : detection_(std::move(detection)) {}

    int32_t GetResult() const { return detection_.result; }
    int32_t GetDetectionType() const { return detection_.type; }
    int32_t GetDetectionAccuracy() const { return detection_.accuracy; }
    const std::string& GetDetectionName() const { return detection_.name; }
    const std::string& GetObjectName() const { return detection_.objectName; }
    const std::string& GetArchiveName() const { return detection_.archiveName; }
    const std::string& GetMD5() const { return detection_.md5; }

private:
    const Detection detection_;
};

// The detections of one scan, in the order in which they were made. Empty for a clean object. Only the scan adds to it.
class CAVDetectionResultList final : public ZSDKAVScanResultList {
public:
    int32_t AddRef() const noexcept override { return ++references_; }
    int32_t Release() const noexcept override {
        const int32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    int32_t GetCount() const { return static_cast<int32_t>(detections_.size()); }

    // Empty when the index is out of range.
    kwb::CRefCount<CAVDetectionResult> GetAt(int32_t index) const {
        return index >= 0 && index < GetCount() ? detections_[index] : nullptr;
    }

    auto begin() const { return detections_.begin(); }
    auto end() const { return detections_.end(); }

    void Add(Detection detection) { detections_.push_back(kwb::MakeRef<CAVDetectionResult>(std::move(detection))); }

    // Gives up the reference without destroying the list, even when it was the last: a C host's handle carries none.
    static ZSDKAVScanResultList* Disown(CPtr<ZSDKAVScanResultList> list) {
        --static_cast<CAVDetectionResultList&>(*list).references_;
        return list.Detach();
    }

private:
    std::vector<kwb::CRefCount<CAVDetectionResult>> detections_;
    mutable std::atomic<int32_t> references_{0};
};

}  // namespace VORNSDK
