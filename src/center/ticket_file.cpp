#include "center/ticket_file.hpp"

#include "kwb/base/digest.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/replacing_file.hpp"
#include "wire/protocol_stream.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kFileVersion = 3;

// Engines that talk to different Centers, or under different instance ids, must not share a ticket.
std::string PathOf(const Configuration& config) {
    const std::string installation =
        config.connection.serverAddress + ';' + std::to_string(config.connection.port) + ';' + config.instanceId;
    return config.folders.temp + "drav_ps" + kwb::MD5Hex(installation) + ".dat";
}

void Write(const std::string& path, const AuthenticationDetails& details) {
    CProtocolStream centerSettings;
    details.settings->WriteCenterSettings(centerSettings);

    kwb::CReplacingFile replacement(path, kwb::FilePermissions::Private);
    kwb::CFile& file = replacement.File();
    file.Write(kFileVersion);
    file.WriteLine(details.ticket);
    file.Write(details.ticketExpiry);
    file.Write(centerSettings.Unread());
    replacement.Commit();
}

std::optional<AuthenticationDetails> Read(const std::string& path, const CSettings& settings) {
    kwb::CFile file(path, "rb");
    if (file.Read<uint32_t>() != kFileVersion) return std::nullopt;

    AuthenticationDetails details;
    file.ReadLine(details.ticket, /*keepEmpty=*/true);
    details.ticketExpiry = file.Read<int64_t>();
    CProtocolStream centerSettings(file.ReadAll());
    details.settings = settings.WithCenterSettings(centerSettings);
    return details;
}

}  // namespace

bool StoreTicketFile(const AuthenticationDetails& details) {
    const Configuration& config = details.settings->Config();
    if (!config.connection.persistentSession) return false;
    const std::string path = PathOf(config);
    try {
        Write(path, details);
    } catch (const std::exception&) {
        kwb::KwbTrace("CSession::StoreAuthenticationDetails - failed to store to persistent storage %s", path.c_str());
        return false;
    }
    kwb::KwbTrace("CSession::StoreAuthenticationDetails - stored ok");
    return true;
}

std::optional<AuthenticationDetails> LoadTicketFile(const CSettings& settings) {
    if (!settings.Config().connection.persistentSession) return std::nullopt;
    const std::string path = PathOf(settings.Config());
    try {
        std::optional<AuthenticationDetails> details = Read(path, settings);
        if (details) kwb::KwbTrace("CSession::LoadAuthenticationDetails - loaded ok");
        return details;
    } catch (const std::exception&) {
        kwb::KwbTrace("CSession::LoadAuthenticationDetails - failed to load from persistent storage %s", path.c_str());
        return std::nullopt;
    }
}

}  // namespace VORNSDK
