#include "kwb/http/curl_sockets.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace kwb::http {
namespace {

// 0 for a descriptor that is not an open socket.
uint64_t SocketInode(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode) ? status.st_ino : 0;
}

bool HasBytesWaiting(int descriptor) {
    char byte;
    return recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// One end of a pair whose other end is closed stands for a connection that its peer has ended. Put in the place of the
// descriptor, it ends the connection that the descriptor held, while the number stays libcurl's to close.
void EndInPlace(int descriptor) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    close(pair[1]);
    dup3(pair[0], descriptor, O_CLOEXEC);
    close(pair[0]);
}

}  // namespace

// What libcurl calls to open and to close the sockets of its connections.
struct CurlSockets::Callbacks {
    // libcurl's own sockets would be inherited by the programs that the host starts.
    static curl_socket_t Open(void* sockets, curlsocktype, curl_sockaddr* peer) noexcept {
        const int descriptor = socket(peer->family, peer->socktype | SOCK_CLOEXEC, peer->protocol);
        if (descriptor < 0) return CURL_SOCKET_BAD;
        try {
            static_cast<CurlSockets*>(sockets)->open_.insert_or_assign(descriptor, SocketInode(descriptor));
            return descriptor;
        } catch (const std::bad_alloc&) {
            close(descriptor);
            return CURL_SOCKET_BAD;
        }
    }

    static int Close(void* sockets, curl_socket_t descriptor) noexcept {
        static_cast<CurlSockets*>(sockets)->open_.erase(descriptor);
        return close(descriptor);
    }
};

void CurlSockets::Attach(NativeCurlHandle easy) {
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, Callbacks::Open);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, Callbacks::Close);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

void CurlSockets::EndSpoiled() {
    for (auto entry = open_.begin(); entry != open_.end();) {
        const auto [descriptor, inode] = *entry;
        if (SocketInode(descriptor) != inode) {
            entry = open_.erase(entry);
            continue;
        }
        if (HasBytesWaiting(descriptor)) EndInPlace(descriptor);
        ++entry;
    }
}

}  // namespace kwb::http
