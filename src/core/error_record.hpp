#pragma once

#include <cstdint>

#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

enum class ErrorType : int32_t { None, General, Logic, Communication, Authentication, Message };

// The last failure of a C function on one thread. A success does not clear it.
struct ErrorRecord {
    ErrorType type = ErrorType::None;
    int32_t code = 0;
    vornstring description = "";
};

ErrorType TypeOf(const CException& error);

void SetThreadErrorRecord(ErrorType type, int32_t code, const char* description) noexcept;

// The calling thread's record, made afresh when it has none. It is freed with the thread.
const ErrorRecord& ThreadErrorRecord() noexcept;

// False when the thread had no record.
bool DropThreadErrorRecord() noexcept;

}  // namespace VORNSDK
