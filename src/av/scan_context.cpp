/*
 * Holds one handle of the scanning library from init to release and wraps the C calls made on it.
 * The constructor opens the handle, sets the options and notes the definition version. Both kinds
 * of scan go through Scan, which points collector_ at the caller's collector while the library
 * works, so that the static callback can find it through the context pointer. No lock guards
 * collector_, so two threads must not scan on one object.
 */
#include "av/scan_context.hpp"

#include "av/engine_lock.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kVersionBufferSize = 32;
constexpr uint64_t kMaxVersionSize = 1 << 20;  // Anything longer is a fault of the library.

}  // namespace

// The library keeps `this` as the callback's context, so the object must stay at one address while
// the handle is open. The member initialisers run before this body, so an event raised during init
// already finds collector_ null.
CAVMainContext::CAVMainContext(const ScanLibrary& library, const std::string& definitionFolder,
                               const CAVSettings& settings)
    : calls_(library.Calls()) {
    auto reading = LockDefinitionsForReading();
    const int32_t result =
        calls_.init(VSE_INIT_RESERVED, VSE_INIT_INTERFACE, definitionFolder.c_str(), OnScanEvent, this, &handle_);
    // The lock covers init alone, so an update need not wait for the options and the version
    // query.
    reading.unlock();
    if (result != VSE_OK) {
        kwb::KwbTrace("CAVEngine::InitScanner(): unable to initialize scan engine: %d def files dir: %s", result,
                      definitionFolder.c_str());
        // A throw from the constructor leaves the destructor unrun, so no release is attempted on
        // a handle that was not opened.
        throw CGeneralError(kErrorGeneral, "CAVEngine::InitScanner(): unable to initialize scan engine");
    }
    SetOptions(settings);
    definitionVersion_ = ReadDefinitionVersion(0, kVersionBufferSize);
}

CAVMainContext::~CAVMainContext() {
    // Cancellation stays off until the handle is released, else a cancelled thread could leave the
    // destructor early and leak it.
    const kwb::CAutoDisableCancel noCancel;
    const auto lock = LockEngine();
    calls_.release(handle_);
}

// Asks for the size first and then reads the text into a buffer of that size. The limit of 1048576
// bytes is checked before the buffer is allocated.
std::string CAVMainContext::QueryDefinitionVersion(uint32_t selector) const {
    uint64_t size = 0;
    const int32_t result =
        calls_.get(handle_, VSE_GET_SIZE_OF | VSE_GET_DEFINITION_VERSION, selector, &size, sizeof size);
    return result == VSE_OK && size <= kMaxVersionSize ? ReadDefinitionVersion(selector, size) : "";
}

std::string CAVMainContext::QueryPackedVersion(VseQuery which) const {
    uint32_t packed = 0;
    if (calls_.get(handle_, which, 0, &packed, sizeof packed) != VSE_OK) return {};
    // For example, 0x05020010 gives 5 from the top byte, 2 from the next and 16 from the low half:
    // "5.2.16".
    return kwb::FormatString("%u.%u.%u", packed >> 24, (packed >> 16) & 0xFF, packed & 0xFFFF);
}

int32_t CAVMainContext::ScanFile(const std::string& path, int descriptor, DetectionCollector& collector) {
    // The descriptor travels as the pointer's own value, not as an address to read from.
    return Scan(VSE_EXEC_SCAN_FILE, path, reinterpret_cast<const void*>(intptr_t{descriptor}), nullptr, collector);
}

int32_t CAVMainContext::ScanBuffer(const std::string& name, std::string_view data, DetectionCollector& collector) {
    const uint64_t length = data.size();
    return Scan(VSE_EXEC_SCAN_BUFFER, name, data.data(), &length, collector);
}

int32_t CAVMainContext::Merge(const DefinitionFiles& increment) {
    return calls_.exec(handle_, VSE_EXEC_MERGE, increment.main.c_str(), nullptr, increment.secondary.c_str());
}

int32_t CAVMainContext::OnScanEvent(VseHandle, uint32_t event, void* context) {
    // Events outside a scan, such as during a merge, find no collector and are dropped.
    if (DetectionCollector* collector = static_cast<CAVMainContext*>(context)->collector_) {
        collector->OnScanEvent(event);
    }
    return 0;
}

// A library that does not know an option scans without it.
void CAVMainContext::SetOptions(const CAVSettings& settings) {
    const struct {
        VseOption code;
        uint32_t parameter;
        uint32_t value;
    } options[] = {
        {VSE_SET_EVENTS, 0, VSE_EVENT_DETECTION | VSE_EVENT_END_OF_OBJECT | VSE_EVENT_OTHER},
        {VSE_SET_SCAN_MODE, 0, static_cast<uint32_t>(settings.scanMode)},
        {VSE_SET_ACTION, 0, VSE_ACTION_NONE},
        {VSE_SET_LIMIT, VSE_LIMIT_MEMORY, settings.memoryLimitation},
    };
    for (const auto& option : options) {
        calls_.set(handle_, option.code, option.parameter, &option.value, sizeof option.value);
    }
}

std::string CAVMainContext::ReadDefinitionVersion(uint32_t selector, size_t bufferSize) const {
    // The buffer starts as NULs, so a query that writes nothing gives the empty text without a
    // check of the result.
    std::string buffer(bufferSize, '\0');
    calls_.get(handle_, VSE_GET_DEFINITION_VERSION, selector, buffer.data(), buffer.size());
    return std::string(kwb::UpToNul(buffer));
}

int32_t CAVMainContext::Scan(VseCommand command, const std::string& name, const void* object, const uint64_t* length,
                             DetectionCollector& collector) {
    collector_ = &collector;
    // Also runs when an exception leaves exec, so collector_ cannot keep pointing at a collector
    // that has gone.
    const kwb::CScopeExit stopListening([this] { collector_ = nullptr; });
    return calls_.exec(handle_, command, name.c_str(), object, length);
}

}  // namespace VORNSDK
