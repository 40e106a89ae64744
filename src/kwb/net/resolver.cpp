#include "kwb/net/resolver.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "kwb/base/ascii.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

constexpr size_t kMaxLocalAddresses = 512;

std::atomic<HostResolverFunction> processResolver{ResolveHostIPv4};

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// A host's resolver may call back into the engine, and cancellation must not unwind through its frames.
int32_t CallShielded(HostResolverFunction resolver, const std::string& hostName, HostRecord* record, size_t maximum) {
    const CAutoDisableCancel noCancel;
    return resolver(hostName.c_str(), record, static_cast<int32_t>(maximum));
}

}  // namespace

int32_t ResolveHostIPv4(const char* hostName, HostRecord* record, int32_t maxAddresses) {
    if (!record) return -1;
    std::memset(record->name, 0, sizeof record->name);

    // Without a socket type, every address would come back once for each type.
    const addrinfo hints{.ai_flags = AI_CANONNAME, .ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &first) != 0) return -1;
    const std::unique_ptr<addrinfo, AddressListDeleter> list(first);
    if (!first) return 0;

    int32_t count = 0;
    for (const addrinfo* entry = first; entry && count < maxAddresses; entry = entry->ai_next) {
        record->addresses[count++] = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
    }
    OrEmpty(first->ai_canonname ? first->ai_canonname : hostName).copy(record->name, sizeof record->name - 1);
    return count;
}

HostResolverFunction HostResolver() { return processResolver; }

void SetHostResolver(HostResolverFunction resolver) { processResolver = resolver; }

std::optional<ResolvedHost> ResolveHost(HostResolverFunction resolver, std::string_view hostName, size_t maxAddresses) {
    if (!resolver) return std::nullopt;
    const auto block = std::make_unique<std::byte[]>(sizeof(HostRecord) + maxAddresses * sizeof(uint32_t));
    auto* const slots = reinterpret_cast<uint32_t*>(block.get() + sizeof(HostRecord));
    auto* const record = new (block.get()) HostRecord{.name = {}, .addresses = slots};

    CancellationPoint();
    const int32_t count = CallShielded(resolver, std::string(hostName), record, maxAddresses);
    CancellationPoint();
    if (count < 0) return std::nullopt;

    const auto reported = static_cast<size_t>(count);
    return ResolvedHost{.name = std::string(UpToNul({record->name, sizeof record->name})),
                        .addresses = {slots, slots + std::min(reported, maxAddresses)},
                        .reportedCount = reported};
}

std::vector<uint32_t> ResolveOrThrow(std::string_view hostName, size_t maxAddresses) {
    auto host = ResolveHost(HostResolver(), hostName, maxAddresses);
    if (!host || host->addresses.empty()) throw KWBSocketExcep(kSocketHostNotFound);
    return std::move(host->addresses);
}

std::vector<std::string> GetLocalIPAddresses() {
    char name[sizeof HostRecord::name] = {};
    if (gethostname(name, sizeof name - 1) != 0) throw KWBSocketExcep(errno);
    std::vector<std::string> texts;
    for (const uint32_t address : ResolveOrThrow(name, kMaxLocalAddresses)) texts.push_back(FormatIPv4(address));
    return texts;
}

}  // namespace kwb
