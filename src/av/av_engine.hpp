#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "av/definitions_readiness.hpp"
#include "av/scan_context.hpp"
#include "core/stats_collector.hpp"
#include "kwb/http/recurrent_downloader.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

class CAVEnginePostDownloadProcessor;

// The binding of one engine to the scanning library, and the upkeep of its definitions. Thread-safe.
class CAVEngine {
public:
    // Loads nothing yet.
    CAVEngine(std::string definitionFolder, CStatsCollector& stats);
    ~CAVEngine();

    // Brings the binding as far as it can, and returns the reason when that is not all the way. Even without
    // definitions it starts the updates, so that a later call can succeed. Costs nothing once it has.
    [[nodiscard]] std::optional<std::string> Init(const CPtr<CSettings>& settings);

    // The same, but it first waits until an update has found or made the definitions current, unless the binding has
    // failed for good: without limit, but no longer than a check that another process kept from installing. Throws
    // CGeneralError when there are no updates to wait for, or when such a check has ended.
    [[nodiscard]] std::optional<std::string> InitWithCurrentDefinitions(const CPtr<CSettings>& settings);

    // All that follows needs a successful Init.

    // Looks for new definitions now. True when they are current afterwards.
    bool UpdateDefFile();

    // Empty when the library cannot tell.
    std::string GetSdkVersion() const { return GetPackedVersion(VSE_GET_SDK_VERSION); }
    std::string GetScanEngineVersion() const { return GetPackedVersion(VSE_GET_ENGINE_VERSION); }
    std::string GetDefFileVersion(uint32_t selector) const;

    // For scanners. The last two throw CGeneralError when the library refuses the definitions, or when one of the
    // definition files is there but no plain file.
    const ScanLibrary& Library() const { return library_; }
    CStatsCollector& Stats() const { return stats_; }
    std::unique_ptr<CAVMainContext> InitScanner(const CSettings& settings) const;
    // Renews the main context when it is missing or behind the installed definitions.
    void UpdateScanContext(const CSettings& settings);

    // For the updates, which hold the engine lock for the first two.
    CAVMainContext* MainContext() const { return mainContext_.get(); }
    // Throws CGeneralError, and then leaves none.
    void RenewMainContext(const CSettings& settings);
    DefinitionsReadiness& Readiness() { return definitionsReady_; }
    const std::string& DefinitionFolder() const { return definitionFolder_; }

private:
    enum class State { Unloaded, LibraryReady, ContextReady, Running, Failed };

    // The steps of Init. Each returns its reason for failing, or null.
    const char* StartLibrary(const CSettings& settings);
    const char* StartMainContext(const CSettings& settings);
    const char* StartUpdates(const CPtr<CSettings>& settings);
    const char* FailForGood(const char* reason);
    void LogFailedInit(const char* reason) const;
    void RecoverDefinitions() const;
    void RefuseUnplainDefinitions() const;

    bool WaitForDefFiles();
    std::string GetPackedVersion(VseQuery which) const;

    const std::string definitionFolder_;
    CStatsCollector& stats_;
    DefinitionsReadiness definitionsReady_;

    // Changed under the engine lock. The order matters: the update thread is joined first, the library released last.
    std::atomic<State> state_{State::Unloaded};
    ScanLibrary library_;
    std::unique_ptr<CAVMainContext> mainContext_;
    std::unique_ptr<CAVEnginePostDownloadProcessor> processor_;
    std::unique_ptr<kwb::http::CStaticRecurrentDownloader> downloader_;
};

// Turns the outcome of Init into the CGeneralError, if any, of an operation of the host, which the trace names.
void ThrowIfNotStarted(const std::optional<std::string>& failure, const char* operation);

}  // namespace VORNSDK
