#pragma once

#include <cstdint>
#include <unordered_map>

namespace kwb::http {

// libcurl's CURL and CURLM, which its header keeps opaque in the same way.
using NativeCurlHandle = void*;

// The sockets that libcurl opened for the connections of one multi handle, which it keeps open between transfers.
// libcurl 7.88 takes a kept connection that received bytes while idle for alive, and reads those bytes as the answer to
// its next request on it; our own client drops such a connection. For the thread of its multi handle.
//
// libcurl closes some sockets without calling back (seen when transfers are ended midway), and their numbers may come
// to name other files of the process. So each socket is known by its number and its inode.
class CurlSockets {
public:
    CurlSockets() = default;
    CurlSockets(const CurlSockets&) = delete;

    // From now on, the connections that `easy` opens are counted here. The set must outlive them.
    void Attach(NativeCurlHandle easy);

    // Ends each connection that has bytes waiting, in such a way that libcurl finds it closed by its peer and opens
    // another. Only while no transfer uses a connection: it cannot tell stray bytes from an answer in progress.
    void EndSpoiled();

private:
    struct Callbacks;

    // Entries of sockets that are gone are removed as they are found.
    std::unordered_map<int, uint64_t> open_;
};

}  // namespace kwb::http
