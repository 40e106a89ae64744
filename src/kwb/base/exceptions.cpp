/*
 * Builds the exceptions for failed calls: each constructor hands its message and trace choice down
 * to KWBExcep, which does the tracing.
 */
#include "kwb/base/exceptions.hpp"

#include <cxxabi.h>

#include "kwb/base/trace.hpp"
#include "kwb/platform/system_error.hpp"

namespace kwb {
namespace {

// ECONNRESET and EPIPE share a number, so the errno value cannot always be told from it.
constexpr struct {
    int error;
    int32_t number;
} kSocketErrors[] = {
    {EACCES, 10013},       {EINVAL, kSocketBadAddress},     {EMFILE, 10024},       {EMSGSIZE, 10040},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},          {ENETDOWN, 10050},     {ENETUNREACH, 10051},
    {ECONNABORTED, 10053}, {ECONNRESET, kSocketPeerClosed}, {ENOTCONN, 10057},     {EPIPE, kSocketPeerClosed},
    {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},           {EHOSTUNREACH, 10065},
};

int32_t SocketErrorNumber(int error) {
    for (const auto& row : kSocketErrors) {
        if (row.error == error) return row.number;
    }
    return error;
}

}  // namespace

KWBExcep::KWBExcep(const std::string& message, Traced traced) : std::runtime_error(message) {
    if (traced == Traced::Yes) KwbTrace("KWBExcep: Error: %s\n", what());
}

KWBApiExcep::KWBApiExcep(int error, Traced traced) : KWBApiExcep(error, SystemErrorText(error), traced) {}

KWBApiExcep::KWBApiExcep(int32_t error, const std::string& message, Traced traced)
    : KWBExcep(message, traced), error_(error) {}

// The text is looked up by the errno value, not the mapped number: ECONNREFUSED keeps its own text
// while Error() gives 10061.
KWBSocketExcep::KWBSocketExcep(int error, Traced traced)
    : KWBApiExcep(SocketErrorNumber(error), SystemErrorText(error), traced) {}

// The null test must come first, since the type pointer may be null for an exception that is not
// from C++. Any other exception returns to the calling handler.
void RethrowIfCancellation() {
    // The unwinding of pthread_cancel is no C++ exception and has no exception_ptr.
    if (!std::current_exception() || *abi::__cxa_current_exception_type() == typeid(CCancelThreadExcep)) throw;
}

}  // namespace kwb
