#pragma once

#include <string>

#include "standins/downloads/av_publisher.hpp"
#include "tests/e2e/support/engine_fixture.hpp"
#include "tests/e2e/support/memory_stream.hpp"

namespace test {

inline constexpr char kScanFailed[] = "(failed)";

// "name/result/type/accuracy;" for each detection, or kScanFailed.
inline std::string Describe(ZSDKAVScanResultList* list) {
    if (!list) return kScanFailed;
    std::string text;
    for (int32_t index = 0; index < ZSDKAVScanResultList_GetCount(list); ++index) {
        ZSDKAVScanResult* const detection = ZSDKAVScanResultList_GetAt(list, index);
        text += Take(ZSDKAVScanResult_GetDetectionName(detection));
        for (const auto get :
             {ZSDKAVScanResult_GetResult, ZSDKAVScanResult_GetDetectionType, ZSDKAVScanResult_GetDetectionAccuracy}) {
            text += '/' + std::to_string(get(detection));
        }
        text += ';';
        ZSDKAVScanResult_Close(detection);
    }
    return text;
}

// Engines with the stand-in scanning library, an empty definition folder, and a server that offers version 100.
class AVFixture : public EngineFixture {
protected:
    static constexpr char kThreats[] = "Alpha 24 1 <alpha>\nBeta 2 2 <beta>\n";
    static constexpr char kAlpha[] = "Alpha/6/24/1;";
    static constexpr char kBeta[] = "Beta/6/2/2;";
    // Without threads for queued requests, a threat report has arrived by the time the scan returns.
    static inline const std::string kReportAtOnce = "WebSecZeroLatencyMode=0";

    explicit AVFixture(const standin::CenterOptions& options = {}) : EngineFixture(options) {
        publisher.Publish(standin::FullAVArchive("100", kThreats));
    }

    // `keys` override the fixture's.
    std::string AVKeys(const std::string& keys = "") const {
        return keys + (keys.empty() ? "" : ";") + publisher.Config() +
               ";AV-Enabled=1;AVWaitForUpdatedDefFiles=1;AVDefPath=" + definitions.Path();
    }

    // Has scanned one clean object, so the definitions are installed.
    Engine StartScanning(const std::string& keys = "") const {
        Engine engine = Start(AVKeys(keys));
        EXPECT_EQ(Scan(engine, "harmless"), "");
        return engine;
    }

    // Every scan reads the files afresh.
    void WriteDefinitions(const std::string& lines) const {
        definitions.Write("antivir-v2.def", "version 100\n" + lines);
        definitions.Write("zqengcon-v2.def", "version 100\n");
    }

    static std::string Scan(ZSDKMain* engine, const std::string& content) {
        return Describe(ScanResults(ZSDKMain_ClassifyObject(engine, MemoryStream(content, 1000), "upload.bin")));
    }

    TempFolder definitions;
    standin::DownloadServer server;
    standin::AVPublisher publisher{server};
};

}  // namespace test
