#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "center/authentication_details.hpp"
#include "center/exchange.hpp"
#include "center/replies.hpp"
#include "center/session_transport.hpp"
#include "wire/protocol_stream.hpp"

namespace VORNSDK {

class reqio_exception;

enum class RuleFamily { Scanner, Fixed, Compound, Eval };

struct CenterReport {
    int32_t kind = 0;
    std::string_view firstText{};
    std::string_view secondText{};
};

enum class FalseMessageKind : uint8_t { FalseNegative = 0, FalsePositive = 1 };

struct MessageSample {
    std::string_view bytes{};
    std::string_view senderIp{};
    std::string_view mailFrom{};
    int32_t value = 0;
};

// The way to one centre. Any number of threads may send through it at once, and every request is a cancellation point.
//
// It never repeats a request. When a failure shows the centre to be unusable it marks itself down and wakes its owner,
// and from then on refuses to send. Operations throw CCommError (200 to 204) when the centre cannot be reached,
// CAuthError (300 to 302) and CGeneralError 400 for the Center's statuses, and CGeneralError 1 for an unreadable reply.
class CSession : public kwb::CRefCountNumber {
public:
    // `settings` are the configuration alone. An empty address says that the host name could not be resolved.
    CSession(ISessionOwner& owner, kwb::http::CurlTarget center, CPtr<CSettings> settings);

    // Settings and ticket never change once the session is shared, so reading them takes no lock.
    const CPtr<CSettings>& GetSettings() const { return details_.settings; }
    const std::string& GetTicket() const { return details_.ticket; }
    const AuthenticationDetails& GetAuthenticationDetails() const { return details_; }
    const kwb::http::CurlTarget& GetCenter() const { return transport_.GetCenter(); }

    CommStatus GetLastCommStatus() const { return health_.GetStatus(); }
    CommStatusText GetLastCommStatusText() const { return health_.GetStatusText(); }
    void MarkDown(std::string_view text) { health_.SetStatus(CommStatus::Down, text); }

    // The ways to get a ticket. Only for a session that no other thread knows yet; a failure installs nothing.
    void Login();
    // Takes over the details of another session, and pings to learn its own status.
    void SetAuthenticationDetails(const AuthenticationDetails& details);
    // The ticket file. Both return false on any failure, and without `PersistentSession`.
    bool LoadAuthenticationDetails();
    bool StoreAuthenticationDetails() const;

    // Down for a communication error; other failures are thrown.
    CommStatus Ping();
    void RefreshCommStatus() { health_.SetStatus(Ping(), ""); }

    // Asks for a ticket on the caller's behalf and installs nothing.
    AuthReply Authenticate(std::string_view credential);

    // An empty ticket stands for the session's own.
    std::string ClassifyIP(std::string_view query) { return ClassifyIPEx(query, {}); }
    std::string ClassifyIPEx(std::string_view query, CallerTexts texts);
    void ReportIP(std::string_view text);
    void Report2Center(const CenterReport& report);
    // These two count as delivered once they are sent. A sample without bytes is not sent.
    void ReportFalseMessage(std::string_view message, FalseMessageKind kind, uint16_t value);
    void CollectMessage(const MessageSample& sample);

    std::string GetAntiSpamCacheSyncPoint();
    std::string GetWebSecCacheSyncPoint();
    AntiSpamCacheDelta GetAntiSpamCacheDelta(std::string_view syncPoint);
    WebSecCacheDelta GetWebSecCacheDelta(std::string_view syncPoint);
    IpRepCacheDelta GetIpRepCacheDelta(std::string_view syncPoint);

    // Header lines, among them "status" and "keys".
    std::string GetRuleSetList(RuleFamily family);
    RuleInstanceReply GetRuleInstance(RuleFamily family, std::string_view key);

    // The exchange for operations whose bodies belong to other modules. Both forms throw CCommError 202
    // "Back Off Enabled" while the Center asks for a pause. `reply` is null for a report: only the response's own
    // status is looked at then.
    void Exchange(const CProtocolRequestOP& request, CProtocolResponseOP* reply, const CallerTexts& texts = {});

    // Queues the exchange when the transport has threads for that, and otherwise runs it like Exchange, reading into
    // the completion's Reply(). `request` and `texts` are not needed after the call. When it throws, as it does with
    // CGeneralError 1 for a full queue, no callback is made.
    [[nodiscard]] Delivery Submit(const CProtocolRequestOP& request, kwb::CRefCount<IExchangeCompletion> completion,
                                  const CallerTexts& texts = {});

private:
    enum class Checks {
        None,          // The response is not read.
        HeaderStatus,  // A reply that was refused is left empty.
        AllStatuses,
    };

    struct ExchangeOptions {
        CallerTexts texts{};
        Checks checks = Checks::AllStatuses;
        const char* errorPrefix = "";  // Of the text for an unreadable reply.
    };

    class QueuedExchange;

    void Run(std::initializer_list<Operation> operations, const ExchangeOptions& options);

    template <class Value>
    Value Ask(const CProtocolRequestOP& request, Value (*readValue)(QVStream&), const ExchangeOptions& options) {
        ValueResponseOP reply(readValue);
        Run({{request, &reply}}, options);
        return reply.Take();
    }

    CProtocolStream BuildRequest(uint32_t id, std::span<const Operation> operations, const CallerTexts& texts) const;
    void RefuseDuringBackOff() const;
    [[noreturn]] void FailUnreadable(const reqio_exception& error, const char* errorPrefix = "");

    // On a cache line of its own: it is read by every call, while the reference count before it is written by each.
    alignas(64) AuthenticationDetails details_;
    ISessionOwner& owner_;
    CSessionHealth health_;
    CSessionTransport transport_;
};

}  // namespace VORNSDK
