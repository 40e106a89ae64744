#pragma once

#include <atomic>
#include <string>

#include "tests/support/raw_server.hpp"

namespace test {

// An HTTP proxy that demands NTLM version 2 and checks the proof against its one account, with code of its
// own. A challenge is good only on the connection that it was given on. Whatever host a request names, it is
// passed to that URL's port on 127.0.0.1.
class NtlmProxy {
public:
    // In ASCII.
    struct Account {
        std::string user;
        std::string password;
    };

    explicit NtlmProxy(Account account);

    int Port() const { return server_.Port(); }
    int ConnectionCount() const { return server_.ConnectionCount(); }
    int VerifiedHandshakes() const { return verifiedHandshakes_; }

private:
    void Serve(RawConnection& client);
    bool Verify(const std::string& authenticateToken, const std::string& serverNonce) const;

    const Account account_;
    std::atomic<int> challenges_ = 0;
    std::atomic<int> verifiedHandshakes_ = 0;
    RawServer server_;
};

}  // namespace test
