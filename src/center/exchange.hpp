#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "center/operation.hpp"
#include "kwb/base/ref_count.hpp"

namespace VORNSDK {

class CSession;

// What a caller may add to the header of a request.
struct CallerTexts {
    std::optional<std::string_view> ticket{};  // Sent instead of the session's own, even when it is empty.
    std::string_view extraText{};

    // From the texts of the C interface, where null means "not given".
    static CallerTexts FromHost(const char* ticket, const char* extraText);
};

// Why a queued exchange came to nothing.
struct ExchangeFailure {
    enum class Kind {
        Transport,   // `code` is libcurl's result or a CurlWrapperError, `text` is "network".
        Unreadable,  // Code and text of the reqio_exception. The session has counted it.
        Refused,     // Code and text of a CException: a status of the Center, or an error of OnReply.
        Unknown,     // Code 0 and no text.
    };

    Kind kind = Kind::Unknown;
    int32_t code = 0;
    std::string text{};
};

// The second half of an exchange that may be queued. It keeps alive whatever it needs, and is called on a thread of
// the transport, which it holds up for as long as it runs.
class IExchangeCompletion : public kwb::CRefCountNumber {
public:
    // Where the operation's reply is read to. Null for a report, whose answer is not looked at.
    virtual CProtocolResponseOP* Reply() = 0;

    // Reply() has been read and both statuses were 0. An exception from here, cancellation included, leads to
    // OnFailure, so telling the host of the success must come last.
    virtual void OnReply(CSession& session) = 0;

    virtual void OnFailure(const ExchangeFailure& failure) = 0;
};

enum class Delivery {
    Answered,  // On the calling thread: the reply has been read and checked, and no callback is made.
    Queued,    // The completion will be called, perhaps already has been.
};

}  // namespace VORNSDK
