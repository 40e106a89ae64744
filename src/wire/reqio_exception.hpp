#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace VORNSDK {

// Raised by everything that reads or writes protocol bytes. It never reaches the host: the session reports it as
// CGeneralError "reqio exception: <code>-<text>".
class reqio_exception : public std::exception {
public:
    static constexpr int32_t kMalformed = -1;
    static constexpr int32_t kInvalidTicket = 517;
    static constexpr int32_t kTransferFailed = 1026;

    // The value of a kTransferFailed that happened inside an integer.
    static constexpr int32_t kShortInteger = static_cast<int32_t>(0x80004005);

    reqio_exception(int32_t code, std::string text, int32_t value = 0);

    int32_t Code() const { return code_; }
    const std::string& Text() const { return text_; }
    int32_t Value() const { return value_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int32_t code_;
    std::string text_;
    int32_t value_;
};

// Raises kTransferFailed.
[[noreturn]] void ThrowTransferFailed(int32_t value = 0);

}  // namespace VORNSDK
