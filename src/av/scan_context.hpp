#pragma once

#include <string>
#include <string_view>

#include "av/detection_collector.hpp"
#include "av/scan_library.hpp"
#include "settings/config/av_settings.hpp"

namespace VORNSDK {

// The two files of a set of definitions, or of an increment to one.
struct DefinitionFiles {
    std::string main{};
    std::string secondary{};
};

// A context of the scanning library, with the definitions that were on disk when it was made. Used by one thread at a
// time. Commands return the library's result, and queries the empty text when it refuses them.
class CAVMainContext {
public:
    // Waits for an update that is changing the files. Throws CGeneralError when the library refuses them.
    CAVMainContext(const ScanLibrary& library, const std::string& definitionFolder, const CAVSettings& settings);
    CAVMainContext(const CAVMainContext&) = delete;
    ~CAVMainContext();

    VseHandle Handle() const { return handle_; }
    const std::string& DefinitionVersion() const { return definitionVersion_; }

    std::string QueryDefinitionVersion(uint32_t selector) const;
    // As three numbers: "5.2.16".
    std::string QueryPackedVersion(VseQuery which) const;

    int32_t ScanFile(const std::string& path, int descriptor, DetectionCollector& collector);
    int32_t ScanBuffer(const std::string& name, std::string_view data, DetectionCollector& collector);
    int32_t Merge(const DefinitionFiles& increment);

private:
    static int32_t OnScanEvent(VseHandle, uint32_t event, void* context);

    void SetOptions(const CAVSettings& settings);
    std::string ReadDefinitionVersion(uint32_t selector, size_t bufferSize) const;
    int32_t Scan(VseCommand command, const std::string& name, const void* object, const uint64_t* length,
                 DetectionCollector& collector);

    const ScanLibrary::EntryPoints& calls_;
    VseHandle handle_ = 0;
    std::string definitionVersion_;
    DetectionCollector* collector_ = nullptr;  // Set while a scan runs.
};

}  // namespace VORNSDK
