#pragma once

#include <cerrno>
#include <string>

namespace kwb {

// The system's English text for an errno value, or "API Error (n)" for a number that it does not know.
std::string SystemErrorText(int error);

// Puts errno back at the end of the scope.
class CKeepErrno {
public:
    CKeepErrno() = default;
    CKeepErrno(const CKeepErrno&) = delete;
    ~CKeepErrno() { errno = saved_; }

private:
    const int saved_ = errno;
};

}  // namespace kwb
