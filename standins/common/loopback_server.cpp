#include "standins/common/loopback_server.hpp"

#include <httplib.h>
#include <poll.h>
#include <strings.h>

#include <csignal>
#include <mutex>
#include <system_error>

namespace standin {
namespace {

// httplib would take a form's body apart; under this name it does not see the content type.
constexpr char kHiddenContentType[] = "X-Standin-Content-Type";

// One accepted socket, as the stream that httplib reads requests from.
class Connection final : public httplib::Stream {
public:
    Connection(int socket, uint32_t number) : socket_(socket), number_(number) {}
    ~Connection() override { Close(); }

    uint32_t Number() const { return number_; }

    // Either may come from another thread than the connection's own.
    void Cut() {
        const std::lock_guard lock(mutex_);
        if (!closed_) shutdown(socket_, SHUT_RDWR);
    }
    // At once, so that a test that counts descriptors does not see ours.
    void Close() {
        const std::lock_guard lock(mutex_);
        if (!std::exchange(closed_, true)) close(socket_);
    }

    void Pause(std::chrono::milliseconds duration) {
        pollfd hangUp{socket_, POLLRDHUP, 0};
        poll(&hangUp, 1, static_cast<int>(duration.count()));
    }

    bool Flush() {
        const auto sent = send(socket_, output_.data(), output_.size(), MSG_NOSIGNAL);
        return sent == static_cast<ssize_t>(std::exchange(output_, {}).size());
    }

    ssize_t read(char* data, size_t size) override {
        if (unread_.empty()) {
            // A client that sent "Expect: 100-continue" waits for what has been written so far.
            if (!output_.empty()) Flush();
            const ssize_t received = recv(socket_, input_.data(), input_.size(), 0);
            if (received <= 0) return received;
            unread_ = {input_.data(), static_cast<size_t>(received)};
        }
        const size_t copied = unread_.copy(data, size);
        unread_.remove_prefix(copied);
        return static_cast<ssize_t>(copied);
    }

    ssize_t write(const char* data, size_t size) override {
        output_.append(data, size);
        return static_cast<ssize_t>(size);
    }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    void get_remote_ip_and_port(std::string&, int&) const override {}
    void get_local_ip_and_port(std::string&, int&) const override {}
    socket_t socket() const override { return socket_; }

private:
    const int socket_;
    const uint32_t number_;
    std::mutex mutex_;
    bool closed_ = false;
    std::array<char, 16384> input_;
    std::string_view unread_;
    std::string output_;
};

thread_local Connection* currentConnection = nullptr;

// httplib makes the whole process ignore SIGPIPE, which would hide a client that raises it.
class SigpipeKeeper {
protected:
    SigpipeKeeper() { sigaction(SIGPIPE, nullptr, &action_); }
    void RestoreSigpipe() const { sigaction(SIGPIPE, &action_, nullptr); }

private:
    struct sigaction action_ {};
};

// httplib's HTTP without its socket loop, which can neither cut a connection nor stop while one is idle.
class Protocol final : private SigpipeKeeper, private httplib::Server {
public:
    explicit Protocol(LoopbackServer::Handler handler) : handler_(std::move(handler)) {
        RestoreSigpipe();
        const auto answer = [this](const httplib::Request& in, httplib::Response& out) { Answer(in, out); };
        Get(".*", answer);
        Post(".*", answer);
    }

    void Serve(Connection& connection) {
        currentConnection = &connection;
        for (bool closed = false; !closed;) {
            if (!process_request(connection, false, closed, HideContentType) || !connection.Flush()) break;
        }
        connection.Close();
    }

private:
    static void HideContentType(httplib::Request& request) {
        if (auto header = request.headers.extract("Content-Type")) {
            request.headers.emplace(kHiddenContentType, header.mapped());
        }
    }

    static HttpRequest Convert(const httplib::Request& in) {
        HttpRequest request{in.method, in.target, in.version, {}, in.body, currentConnection->Number()};
        for (const auto& [name, value] : in.headers) {
            request.headers.emplace_back(name == kHiddenContentType ? "Content-Type" : name, value);
        }
        return request;
    }

    void Answer(const httplib::Request& in, httplib::Response& out) const {
        HttpResponse response = handler_(Convert(in));
        if (response.delay.count() > 0) currentConnection->Pause(response.delay);
        if (response.drop || response.delay == HttpResponse::kForever) currentConnection->Cut();

        out.status = response.status;
        out.body = std::move(response.body);
        out.headers.insert(response.headers.begin(), response.headers.end());
        if (!out.has_header("Content-Type")) out.set_header("Content-Type", "application/octet-stream");
        if (in.get_header_value("Connection") == "Keep-Alive" && !out.has_header("Connection")) {
            out.set_header("Connection", "Keep-Alive");
        }
    }

    const LoopbackServer::Handler handler_;
};

int Listen(const std::string& address, uint16_t port) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(listener, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in local{AF_INET, htons(port), {inet_addr(address.c_str())}, {}};
    if (bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        listen(listener, SOMAXCONN) != 0) {
        const int error = errno;
        close(listener);
        throw std::system_error(error, std::generic_category(), "cannot listen on " + address);
    }
    return listener;
}

uint16_t LocalPort(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

class LoopbackServer::Impl {
public:
    Impl(Handler handler, const std::string& host, uint16_t wantedPort)
        : address(host), protocol_(std::move(handler)), listener_(Listen(host, wantedPort)) {
        port = LocalPort(listener_);
        acceptor_ = std::thread([this] { Accept(); });
        pthread_setname_np(acceptor_.native_handle(), kThreadName);  // the connections' threads inherit it
    }

    ~Impl() {
        shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        close(listener_);
        for (Worker& worker : workers_) worker.connection.Cut();
    }

    const std::string address;
    uint16_t port = 0;
    std::atomic<uint32_t> accepted = 0;

private:
    struct Worker {
        Worker(Protocol& protocol, int socket, uint32_t number)
            : connection(socket, number), thread([this, &protocol] {
                  protocol.Serve(connection);
                  finished = true;
              }) {}

        Connection connection;
        std::atomic<bool> finished = false;
        std::jthread thread;
    };

    void Accept() {
        for (;;) {
            const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0 && errno == EINVAL) return;  // the listener was shut down
            workers_.remove_if([](const Worker& worker) { return worker.finished.load(); });
            if (socket >= 0) workers_.emplace_back(protocol_, socket, ++accepted);
        }
    }

    Protocol protocol_;
    const int listener_;
    std::list<Worker> workers_;
    std::thread acceptor_;
};

LoopbackServer::LoopbackServer(Handler handler, const std::string& address, uint16_t port)
    : impl_(std::make_unique<Impl>(std::move(handler), address, port)) {}

LoopbackServer::~LoopbackServer() = default;

uint16_t LoopbackServer::Port() const { return impl_->port; }

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://" + impl_->address + ":" + std::to_string(impl_->port) + std::string(path);
}

uint32_t LoopbackServer::ConnectionsAccepted() const { return impl_->accepted; }

}  // namespace standin
