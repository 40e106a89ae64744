/*
 * Brings the scanning library, a main context on the definition files and the recurring updates
 * into being, and renews that context when newer definitions are installed. Init runs the steps in
 * this order and records its progress in state_, so a later call resumes at the step that failed.
 * The hit file's downloader works through the post-download processor, which calls back into this
 * engine. Version queries and context changes take the engine lock, while the wait for current
 * definitions runs outside it.
 */
#include "av/av_engine.hpp"

#include "av/definition_backup.hpp"
#include "av/engine_lock.hpp"
#include "av/update_index.hpp"
#include "av/update_processor.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/file_system.hpp"
#include "settings/download_options.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

// The options keep a bare pointer to the processor, so it has to outlive the downloader made from
// them. The member order in CAVEngine sees to that, as downloader_ is declared after processor_
// and thus destroyed before it.
kwb::http::RecurrentDownloadOptions HitFileDownload(const CSettings& settings,
                                                    CAVEnginePostDownloadProcessor& processor) {
    kwb::http::RecurrentDownloadOptions options = RecurrentDownloadDefaults(settings);
    options.processor = &processor;
    options.hostList = settings.GetAVUpdateUrl();
    options.pathSuffix = kHitFileName;
    options.persistentPath = processor.HitFilePath();
    options.persistentFallback = false;  // An old hit file says nothing about whether the definitions are current.
    options.name = "tmp";
    options.period = settings.GetAVUpdateInterval();
    return options;
}

}  // namespace

// The folder has to end in a slash, because LockInstallation appends the lock file's name to it as
// it stands.
CAVEngine::CAVEngine(std::string definitionFolder, CStatsCollector& stats)
    : definitionFolder_(std::move(definitionFolder)), stats_(stats) {}

// Defined here because the header only declares the processor's class, and unique_ptr needs the
// complete type to delete it.
CAVEngine::~CAVEngine() = default;

std::optional<std::string> CAVEngine::Init(const CPtr<CSettings>& settings) {
    if (state_ == State::Running) return std::nullopt;
    // This comes before LockEngine because the installation lock must be taken before the engine
    // lock. Once a context was made, the live files are left alone.
    if (state_ == State::Unloaded || state_ == State::LibraryReady) RecoverDefinitions();
    const auto lock = LockEngine();
    // Another thread may have finished the work while this one waited for the lock.
    if (state_ == State::Running) return std::nullopt;

    const char* reason = state_ == State::Failed ? "Permanent initialization failure." : nullptr;
    if (state_ == State::Unloaded) reason = StartLibrary(*settings);
    // With no usable definitions a first call gets from Unloaded to LibraryReady, fails here and
    // still starts the updates. A second call then skips StartLibrary and tries only the context
    // again.
    if (state_ == State::LibraryReady) reason = StartMainContext(*settings);
    // A missing context does not stop the updates, since they may bring the files it lacks. If
    // both steps fail, the reason from the updates is the one returned.
    if (state_ != State::Failed && !downloader_) {
        if (const char* updateFailure = StartUpdates(settings)) reason = updateFailure;
    }
    if (reason) {
        LogFailedInit(reason);
        return reason;
    }
    state_ = State::Running;
    kwb::KwbTraceDiag(kwb::kDiagNotice, "[CAVEngine::Init()] AV initialized successfully.");
    return std::nullopt;
}

// The first Init is what starts the updates.
std::optional<std::string> CAVEngine::InitWithCurrentDefinitions(const CPtr<CSettings>& settings) {
    if (definitionsReady_.IsReady()) return Init(settings);
    const std::optional<std::string> failure = Init(settings);
    // Other failures of the first Init are dropped, because the definitions that the wait brings
    // may cure them. The second Init then decides.
    if (state_ == State::Failed) return failure;
    if (!WaitForDefFiles()) throw CGeneralError(kErrorGeneral, "AV Engine Failed to update def files");
    return Init(settings);
}

bool CAVEngine::WaitForDefFiles() {
    // The lock lasts only for this if statement. Held during the wait below, it would block the
    // update thread, which needs it to renew the main context.
    if (const auto lock = LockEngine(); !downloader_) return false;
    return definitionsReady_.Wait();
}

bool CAVEngine::UpdateDefFile() try {
    downloader_->DownloadEvenIfIdle();
    // The download call returns no verdict of its own here, so the outcome is read from the
    // processor afterwards.
    return processor_->LastCycleSucceeded();
} catch (const std::exception& error) {
    kwb::KwbTrace("[CAVEngine::UpdateDefFile()] Failed to update definition files: %s", error.what());
    return false;
}

std::string CAVEngine::GetDefFileVersion(uint32_t selector) const {
    // StartUpdates gets here while Init already holds this lock, which works because the lock is
    // recursive.
    const auto lock = LockEngine();
    return mainContext_ ? mainContext_->QueryDefinitionVersion(selector) : "";
}

std::string CAVEngine::GetPackedVersion(VseQuery which) const {
    const auto lock = LockEngine();
    return mainContext_ ? mainContext_->QueryPackedVersion(which) : "";
}

// Before the first context reads the definition files. An update keeps the lock until its backups are gone, so any
// that are left come from a process that died. A folder that allows no lock file allows no update either. A start
// that finds the lock held starts on the files as they are.
void CAVEngine::RecoverDefinitions() const try {
    const auto oneAtATime = LockInstallation(definitionFolder_, kNoWait);
    if (!oneAtATime.IsHeld()) return;
    const DefinitionBackup backup(
        {.main = definitionFolder_ + kMainFileName, .secondary = definitionFolder_ + kSecondaryFileName});
    backup.RemoveLeftovers();
    backup.RecoverFromInterruptedUpdate();
} catch (const kwb::KWBApiExcep&) {
    // Traced where it was thrown.
}

// The library opens the definition files itself, and would wait for ever on a FIFO, or read a device without end.
void CAVEngine::RefuseUnplainDefinitions() const {
    for (const char* name : {kMainFileName, kSecondaryFileName}) {
        const std::string path = definitionFolder_ + name;
        // A missing file passes this check. Only one that exists and is not regular is refused,
        // before the library can open it.
        if (!kwb::GetModifiedTime(path) || kwb::IsRegularFile(path)) continue;
        kwb::KwbTrace("CAVEngine::InitScanner(): the definition file %s is no plain file", path.c_str());
        throw CGeneralError(kErrorGeneral, "CAVEngine::InitScanner(): a definition file is no plain file");
    }
}

std::unique_ptr<CAVMainContext> CAVEngine::InitScanner(const CSettings& settings) const try {
    RefuseUnplainDefinitions();
    return std::make_unique<CAVMainContext>(library_, definitionFolder_, settings.Config().av);
} catch (const std::bad_alloc&) {
    constexpr char kText[] = "CAVEngine::InitScanner() unable to allocate memory";
    kwb::KwbTrace("%s", kText);
    throw CGeneralError(kErrorGeneral, kText);
}

void CAVEngine::UpdateScanContext(const CSettings& settings) {
    const auto lock = LockEngine();
    // Scanners that find the same update queue at the lock. The first renews the context, and the
    // others see equal versions and return. Reading processor_ relies on a successful Init.
    if (mainContext_ && mainContext_->DefinitionVersion() == processor_->CurrentVersion()) return;

    // Read before the renewal, which destroys the old context and its version with it.
    const std::string oldVersion = mainContext_ ? mainContext_->DefinitionVersion() : "";
    RenewMainContext(settings);
    kwb::KwbTrace(
        "[%s:%d] [CAVEngine::UpdateScanContext()] Definition files updated. Old version: %s; New version: %s, "
        "Main Context updated.",
        KWB_HERE, oldVersion.c_str(), mainContext_->DefinitionVersion().c_str());
}

void CAVEngine::RenewMainContext(const CSettings& settings) {
    // The old context goes first, so two never exist side by side. If InitScanner throws, none is
    // left, and the next UpdateScanContext tries again because it finds none.
    mainContext_.reset();
    mainContext_ = InitScanner(settings);
}

const char* CAVEngine::StartLibrary(const CSettings& settings) {
    if (!library_.LoadEngineLibrary(settings.Config().av.libPath)) {
        return FailForGood("Cannot find Quenta AV dynamic libraries.");
    }
    if (const int32_t error = library_.GlobalInit()) {
        kwb::KwbTrace("CAVEngine::Init() failed to initialize, error: %d", error);
        return FailForGood("Cannot initialize Quenta AV engine.");
    }
    state_ = State::LibraryReady;
    return nullptr;
}

const char* CAVEngine::StartMainContext(const CSettings& settings) try {
    RenewMainContext(settings);
    // Reached only when the context was built. After a failure the state stays LibraryReady, so
    // the next Init repeats this step.
    state_ = State::ContextReady;
    return nullptr;
} catch (const CException&) {
    kwb::KwbTrace("CAVEngine::Init() failed to initialize Main Context");
    return "Cannot initialize AV Scanner.";
}

const char* CAVEngine::StartUpdates(const CPtr<CSettings>& settings) try {
    if (settings->GetAVUpdateUrl().empty()) {
        kwb::KwbTrace("CAVEngine::Init() Missing DefurlList");
        // Permanent even when the main context is ready: the state becomes Failed, and later calls
        // to Init do not look at the settings again.
        return FailForGood("Definition files URL is missing.");
    }
    processor_ = std::make_unique<CAVEnginePostDownloadProcessor>(settings, GetDefFileVersion(0), *this);
    auto downloader = std::make_unique<kwb::http::CStaticRecurrentDownloader>(HitFileDownload(*settings, *processor_));
    downloader->Start();
    // Stored only after Start succeeded. If it throws, downloader_ stays null, so WaitForDefFiles
    // returns false at once and the next Init tries the updates again.
    downloader_ = std::move(downloader);
    return nullptr;
} catch (const std::exception&) {
    kwb::KwbTrace("[CAVEngine::Init] AV Engine successfully distracted.");
    return "Cannot initialize definition files update process.";
}

// Hands the reason back so that a step can mark the failure and return in one statement. No step
// leads out of Failed.
const char* CAVEngine::FailForGood(const char* reason) {
    state_ = State::Failed;
    return reason;
}

void CAVEngine::LogFailedInit(const char* reason) const {
    const char* outlook = "failed to initialize, will start later.";
    if (downloader_) outlook = "failed to initialize, update process initialized, will try later.";
    // Tested last so that it overrides the promise of a later try.
    if (state_ == State::Failed) outlook = "is unable to initialize. No AV scanning will be performed.";
    kwb::KwbTraceDiag(kwb::kDiagError, "[CAVEngine::Init()] Quenta AV %s Error: %s", outlook, reason);
}

void ThrowIfNotStarted(const std::optional<std::string>& failure, const char* operation) {
    if (!failure) return;
    kwb::KwbTrace("CMain::%s AVEngine Not Initialized. Error: %s", operation, failure->c_str());
    throw CGeneralError(kErrorGeneral, "AV Engine Failed to Initialize. Error " + *failure);
}

}  // namespace VORNSDK
