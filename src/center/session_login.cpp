#include "center/machine_ip.hpp"
#include "center/session.hpp"
#include "center/ticket_file.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/platform/clock.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/reqio_exception.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

constexpr CallerTexts kNoTicket{.ticket = ""};

class CProtocolRequestOPAuth final : public CProtocolRequestOP {
public:
    CProtocolRequestOPAuth(std::string_view credential, const kwb::http::CurlTarget& center)
        : credential_(credential), machineAddress_(GetMachineIP(center.address)) {}

    OpCode GetOpCode() const override { return OpCode::Auth; }

    void Write(QVStream& stream) const override {
        WriteString16(stream, credential_);
        WriteString16(stream, machineAddress_);
    }

private:
    std::string_view credential_;
    std::string machineAddress_;
};

class CProtocolResponseOPGetSettingsEx final : public CProtocolResponseOP {
public:
    explicit CProtocolResponseOPGetSettingsEx(CPtr<CSettings> configuration) : settings_(std::move(configuration)) {}

    const CSettings& Settings() const { return *settings_; }

private:
    void ReadBody(QVStream& stream) override { settings_ = settings_->WithCenterSettings(stream); }

    CPtr<CSettings> settings_;
};

}  // namespace

void CSession::Login() try {
    const CProtocolRequestOPAuth authRequest(GetSettings()->Config().clientInformation, GetCenter());
    ValueResponseOP authReply(ReadAuthReply);
    CProtocolResponseOPGetSettingsEx settingsReply(GetSettings());
    Run({{authRequest, &authReply}, {BodilessRequestOP(OpCode::GetSettingsEx), &settingsReply}}, {.texts = kNoTicket});

    const AuthReply auth = authReply.Take();
    details_ = {.ticket = auth.ticket,
                .ticketExpiry = kwb::Clock::UnixSeconds() + auth.lifetimeSeconds,
                .settings = settingsReply.Settings().WithTicket(auth.ticket)};
} catch (const reqio_exception& invalidTicket) {
    FailUnreadable(invalidTicket);
}

AuthReply CSession::Authenticate(std::string_view credential) {
    return Ask(CProtocolRequestOPAuth(credential, GetCenter()), ReadAuthReply, {.texts = kNoTicket});
}

CommStatus CSession::Ping() try {
    Run({}, {.texts = kNoTicket});
    return CommStatus::Up;
} catch (const CCommError&) {
    return CommStatus::Down;
}

void CSession::SetAuthenticationDetails(const AuthenticationDetails& details) {
    kwb::KwbTrace("[%s:%d] [CSession::SetAuthenticationDetails()] start", KWB_HERE);
    RefreshCommStatus();
    details_ = details;
    kwb::KwbTrace("[%s:%d] [CSession::SetAuthenticationDetails()] end", KWB_HERE);
}

bool CSession::LoadAuthenticationDetails() {
    std::optional<AuthenticationDetails> stored = LoadTicketFile(*GetSettings());
    if (stored) details_ = std::move(*stored);
    return stored.has_value();
}

bool CSession::StoreAuthenticationDetails() const { return StoreTicketFile(details_); }

}  // namespace VORNSDK
