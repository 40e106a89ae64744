#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kwb {

// Whether making an exception also traces it, which shows the failure even when a caller swallows it.
enum class Traced : bool { No, Yes };

class KWBExcep : public std::runtime_error {
public:
    explicit KWBExcep(const std::string& message, Traced traced = Traced::Yes);
};

// A failed system call. The message is the system's text for the errno value.
class KWBApiExcep : public KWBExcep {
public:
    explicit KWBApiExcep(int error, Traced traced = Traced::Yes);

    int32_t Error() const { return error_; }

protected:
    KWBApiExcep(int32_t error, const std::string& message, Traced traced);

private:
    int32_t error_;
};

// A failure with a code of the caller's own. Always traced.
class KWBAppExcep : public KWBExcep {
public:
    KWBAppExcep(const std::string& message, int32_t code) : KWBExcep(message), code_(code) {}

    int32_t Code() const { return code_; }

private:
    int32_t code_;
};

// Socket errors are reported to hosts and logs in the numbering from 10000 up.
inline constexpr int32_t kSocketBadAddress = 10022;
inline constexpr int32_t kSocketPeerClosed = 10054;

// Made from an errno value; Error() is the matching socket error number, or that value where there is none.
class KWBSocketExcep : public KWBApiExcep {
public:
    explicit KWBSocketExcep(int error, Traced traced = Traced::Yes);
};

// Always traced.
class KWBFileMapExcep : public KWBApiExcep {
public:
    KWBFileMapExcep(int error, std::string detail) : KWBApiExcep(error), detail_(std::move(detail)) {}

    // Names the step that failed.
    const std::string& Detail() const { return detail_; }

private:
    std::string detail_;
};

// Unwinds a thread that was told to stop. It is no std::exception, so that handlers for errors let it pass; every
// catch-all must rethrow it.
class CCancelThreadExcep {};

// For use inside a catch-all: passes on what ends the thread, which is our own cancellation or a host's pthread_cancel.
void RethrowIfCancellation();

}  // namespace kwb
