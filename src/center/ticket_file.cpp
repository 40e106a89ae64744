#include "center/ticket_file.hpp"

#include <stdexcept>
#include <tuple>

#include "center/reply_limits.hpp"
#include "kwb/base/digest.hpp"
#include "kwb/base/little_endian.hpp"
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

// The file ends in the SHA-256 digest of all before it, so that bytes changed in place, which keep the file's shape,
// cannot pass for settings of the Center. A reader that does not know of the digest reads the settings up to their
// end and leaves it unread. A file without it cannot be told from a damaged one: the engine logs in and replaces it.
using Digest = kwb::KWBSHA256;
constexpr size_t kDigestSize = std::tuple_size_v<Digest::Bytes>;

// The ticket and the Center's settings come from one answer of the Center, and the file adds a version, an expiry, a
// line end and the digest to them. A larger file, such as one grown sparse, is refused before it is read.
constexpr uint64_t kMaxTicketFileSize = kMaxReplySize + 1024;

[[noreturn]] void FailDamaged() { throw std::runtime_error("damaged ticket file"); }

std::string DigestOf(std::string_view bytes) {
    const Digest::Bytes digest = Digest::ComputeBytes(bytes);
    return std::string(digest.begin(), digest.end());
}

std::string Format(const AuthenticationDetails& details) {
    CProtocolStream centerSettings;
    details.settings->WriteCenterSettings(centerSettings);

    std::string content;
    kwb::AppendLittleEndian(content, kFileVersion);
    content += details.ticket + "\r\n";
    kwb::AppendLittleEndian(content, details.ticketExpiry);
    content += centerSettings.Unread();
    return content + DigestOf(content);
}

void Write(const std::string& path, const AuthenticationDetails& details) {
    kwb::CReplacingFile replacement(path, kwb::FilePermissions::Private);
    replacement.File().Write(Format(details));
    replacement.Commit();
}

// Throws for a file that is not whole.
AuthenticationDetails Parse(std::string_view content, const CSettings& settings) {
    if (content.size() < sizeof kFileVersion + kDigestSize) FailDamaged();
    const size_t signedSize = content.size() - kDigestSize;
    if (DigestOf(content.substr(0, signedSize)) != content.substr(signedSize)) FailDamaged();
    content.remove_suffix(kDigestSize);
    content.remove_prefix(sizeof kFileVersion);

    const size_t lineEnd = content.find('\n');
    if (lineEnd == std::string_view::npos || content.size() - lineEnd - 1 < sizeof(int64_t)) FailDamaged();
    AuthenticationDetails details;
    details.ticket = content.substr(0, lineEnd);
    if (details.ticket.ends_with('\r')) details.ticket.pop_back();
    content.remove_prefix(lineEnd + 1);
    details.ticketExpiry = kwb::ReadLittleEndian<int64_t>(content, 0);
    content.remove_prefix(sizeof(int64_t));
    CProtocolStream centerSettings{std::string(content)};
    details.settings = settings.WithCenterSettings(centerSettings);
    return details;
}

// Nothing, and no trace, for a file of another version.
std::optional<AuthenticationDetails> Read(const std::string& path, const CSettings& settings) {
    const std::string content = kwb::ReadWholeFile(path, kMaxTicketFileSize);
    if (content.size() < sizeof kFileVersion) FailDamaged();
    if (kwb::ReadLittleEndian<uint32_t>(content, 0) != kFileVersion) return std::nullopt;
    return Parse(content, settings);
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
