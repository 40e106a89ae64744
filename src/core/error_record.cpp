#include "core/error_record.hpp"

#include <optional>

namespace VORNSDK {
namespace {

thread_local std::optional<ErrorRecord> threadRecord;

ErrorRecord& OwnRecord() { return threadRecord ? *threadRecord : threadRecord.emplace(); }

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
    const bool hadRecord = threadRecord.has_value();
    threadRecord.reset();
    return hadRecord;
}

}  // namespace VORNSDK
