#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/temp_folder.hpp"

namespace test {

// A real HTTP proxy, the tinyproxy program, on a free loopback port for as long as this object lives.
// It resolves host names itself, so requests must name "127.0.0.1".
class Tinyproxy {
public:
    // Demands Basic authentication when given a user. Returns once the proxy accepts connections.
    explicit Tinyproxy(const std::string& user = {}, const std::string& password = {});
    Tinyproxy(const Tinyproxy&) = delete;
    Tinyproxy& operator=(const Tinyproxy&) = delete;
    ~Tinyproxy();

    int Port() const { return port_; }

private:
    void Launch(const std::string& accessRules);
    bool WaitUntilListening() const;

    TempFolder folder_;
    int port_ = 0;
    pid_t process_ = -1;
};

}  // namespace test
