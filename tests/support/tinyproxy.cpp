#include "tests/support/tinyproxy.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/raw_server.hpp"

namespace test {
namespace {

// Another process may take the port between our look at it and the proxy's bind.
constexpr int kLaunchTries = 3;

}  // namespace

Tinyproxy::Tinyproxy(const std::string& user, const std::string& password) {
    for (int tries = 0; tries < kLaunchTries; ++tries) {
        Launch(user.empty() ? "" : "BasicAuth " + user + " " + password + "\n");
        if (WaitUntilListening()) return;
    }
    throw std::runtime_error("tinyproxy does not start; is tinyproxy-bin installed?");
}

Tinyproxy::~Tinyproxy() {
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
}

void Tinyproxy::Launch(const std::string& accessRules) {
    port_ = UnusedPort();
    const std::string configuration = folder_.Write(
        "tinyproxy.conf", "Listen 127.0.0.1\nPort " + std::to_string(port_) + "\nLogLevel Critical\n" + accessRules);
    process_ = fork();
    if (process_ < 0) throw std::runtime_error("cannot fork");
    if (process_ > 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // A test that crashes leaves no proxy behind.
    execlp("tinyproxy", "tinyproxy", "-d", "-c", configuration.c_str(), nullptr);
    _exit(EXIT_FAILURE);
}

bool Tinyproxy::WaitUntilListening() const {
    while (waitpid(process_, nullptr, WNOHANG) == 0) {
        if (const int probe = RawConnection::Dial(port_); probe >= 0) {
            close(probe);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace test
