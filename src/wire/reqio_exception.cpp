#include "wire/reqio_exception.hpp"

#include <utility>

namespace VORNSDK {

reqio_exception::reqio_exception(int32_t code, std::string text, int32_t value, std::source_location where)
    : code_(code), text_(std::move(text)), value_(value), where_(where) {}

void ThrowTransferFailed(int32_t value, std::source_location where) {
    throw reqio_exception(reqio_exception::kTransferFailed, "Internal I/O error occured", value, where);
}

}  // namespace VORNSDK
