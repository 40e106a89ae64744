#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwb {

// The error number of a KWBSocketExcep for a name without addresses.
inline constexpr int32_t kSocketHostNotFound = 11001;

// What a resolver fills. Hosts supply resolvers of their own, so the layout is fixed: the address slots lie directly
// behind the record, and the caller points `addresses` at them.
struct HostRecord {
    char name[1024];      // the canonical name, NUL-terminated
    uint32_t* addresses;  // IPv4, in network byte order
};

// Returns the number of addresses written, or a negative value on failure.
using HostResolverFunction = int32_t (*)(const char* hostName, HostRecord* record, int32_t maxAddresses);

// The default resolver, which asks the system.
int32_t ResolveHostIPv4(const char* hostName, HostRecord* record, int32_t maxAddresses);

// The process-wide resolver that sockets use. It may be replaced at any time, also by null, which resolves nothing.
HostResolverFunction HostResolver();
void SetHostResolver(HostResolverFunction resolver);

struct ResolvedHost {
    std::string name;
    std::vector<uint32_t> addresses;  // in network byte order; may be empty
    size_t reportedCount = 0;         // what the resolver claimed, which may be more than was asked for
};

// The way to call any resolver: provides the record and does not trust the count. None when the resolver is null or
// fails. A cancellation point before and after the call, which itself cannot be interrupted.
std::optional<ResolvedHost> ResolveHost(HostResolverFunction resolver, std::string_view hostName, size_t maxAddresses);

// The addresses, at least one, that the process-wide resolver gives. Otherwise throws KWBSocketExcep.
std::vector<uint32_t> ResolveOrThrow(std::string_view hostName, size_t maxAddresses);

// The dotted addresses that this machine's name resolves to. Throws KWBSocketExcep.
std::vector<std::string> GetLocalIPAddresses();

}  // namespace kwb
