/*
 * Carries code, text and an extra value for protocol failures, and gives transfer failures one
 * fixed code and text.
 */
#include "wire/reqio_exception.hpp"

#include <utility>

namespace VORNSDK {

reqio_exception::reqio_exception(int32_t code, std::string text, int32_t value)
    : code_(code), text_(std::move(text)), value_(value) {}

void ThrowTransferFailed(int32_t value) {
    throw reqio_exception(reqio_exception::kTransferFailed, "Internal I/O error occured", value);
}

}  // namespace VORNSDK
