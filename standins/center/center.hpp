#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "standins/center/codec.hpp"
#include "standins/center/fault.hpp"
#include "standins/center/request.hpp"

namespace standin {

// What an operation works on: it reads exactly its own body from `in` and writes its reply's body to `out`.
struct Call {
    Reader& in;
    Request& request;  // the operation adds what it read to the fields
    Writer out{};
    uint32_t status = 0;  // anything else refuses the operation
    std::string statusText{};
};

struct CenterOptions {
    int centres = 1;          // on 127.0.0.1, 127.0.0.2 and so on, all with one port and one state
    uint16_t port = 0;        // 0: a free one
    bool logRequests = true;  // off for long runs
};

// A stand-in for the vendor's data centre: a real HTTP server on loopback. All members are thread-safe.
//
// The operations come from services, one file each: a class whose constructor takes the Center and calls Handle(),
// named once in services.cpp. A test scripts one through `center.Service<Login>()`.
class Center {
public:
    using Operation = std::function<void(Call&)>;
    static constexpr std::chrono::seconds kPatience{30};

    explicit Center(const CenterOptions& options = {});
    ~Center();

    uint16_t Port() const { return options_.port; }

    // The part of an engine's configuration that leads here, without a closing ";".
    std::string Config() const;

    // A stopped centre cuts its connections and refuses new ones.
    void Stop(int centre);
    void Start(int centre);

    // A request meets the first scripted fault that fits it and is not used up.
    void Script(Fault fault);
    void ClearFaults();

    // The requests decoded so far, oldest first. A request is logged before it is answered.
    std::vector<Request> Requests() const;
    std::vector<Request> Requests(Op op) const;
    size_t Count(Op op) const { return Requests(op).size(); }

    // Waits until `count` logged requests fit; false when patience runs out.
    bool WaitFor(const std::function<bool(const Request&)>& fits, size_t count = 1) const;
    bool WaitFor(Op op, size_t count = 1) const;

    template <class S>
    S& Service() const {
        return *static_cast<S*>(services_.at(typeid(S)).get());
    }

    // For services. Operations run one at a time, under the lock that a service takes to change its script.
    void Handle(Op op, Operation operation);
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }

private:
    struct Reply {
        Op op;
        Call call;
    };

    template <class... S>
    void Add() {
        (services_.emplace(typeid(S), std::make_shared<S>(*this)), ...);
    }

    void AddServices();
    void Listen();
    HttpResponse Answer(int centre, const HttpRequest& http);
    std::vector<Reply> RunOperations(Reader& in, Request& request);
    Fault TakeFault(const Request& request);
    static std::string Encode(const Request& request, const std::vector<Reply>& replies, const Fault& fault);

    CenterOptions options_;
    std::map<std::type_index, std::shared_ptr<void>> services_;

    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;
    std::map<Op, Operation> operations_;
    std::vector<Fault> faults_;
    std::vector<Request> log_;

    std::mutex serversMutex_;
    std::map<int, LoopbackServer> servers_;
};

}  // namespace standin
