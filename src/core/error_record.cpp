#include "core/error_record.hpp"

#include <cstddef>
#include <memory>
#include <utility>

namespace VORNSDK {
namespace {

// Neither has a destructor, because a host may still call in from its own destructors after the thread's objects are
// gone. The record is not on the heap, so that running out of memory can be recorded too.
alignas(ErrorRecord) thread_local std::byte recordStorage[sizeof(ErrorRecord)];
thread_local ErrorRecord* threadRecord = nullptr;

ErrorRecord& OwnRecord() {
    struct Cleanup {
        ~Cleanup() { DropThreadErrorRecord(); }
    };
    if (!threadRecord) {
        thread_local const Cleanup cleanup;
        threadRecord = new (recordStorage) ErrorRecord;
    }
    return *threadRecord;
}

}  // namespace

ErrorType TypeOf(const CException& error) {
    if (dynamic_cast<const CLogicError*>(&error)) return ErrorType::Logic;
    if (dynamic_cast<const CCommError*>(&error)) return ErrorType::Communication;
    if (dynamic_cast<const CAuthError*>(&error)) return ErrorType::Authentication;
    if (dynamic_cast<const CMessageError*>(&error)) return ErrorType::Message;
    return ErrorType::General;
}

void SetThreadErrorRecord(ErrorType type, int32_t code, const char* description) noexcept {
    ErrorRecord& record = OwnRecord();
    record.type = type;
    record.code = code;
    record.description = description ? description : "";
}

const ErrorRecord& ThreadErrorRecord() noexcept { return OwnRecord(); }

bool DropThreadErrorRecord() noexcept {
    if (!threadRecord) return false;
    std::destroy_at(std::exchange(threadRecord, nullptr));
    return true;
}

}  // namespace VORNSDK
