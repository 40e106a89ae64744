/*
 * Answers HTTP requests that carry a header and a list of operations. Answer decodes the header,
 * has RunOperations call the registered handlers, lets TakeFault choose what goes wrong and has
 * Encode build the reply. From the operations to the log entry this happens under one mutex, so
 * handlers and scripts see a steady state; the servers have a mutex of their own. The services
 * register before Listen, so that the first request already finds their operations.
 */
#include "standins/center/center.hpp"

#include <algorithm>
#include <system_error>

namespace standin {
namespace {

constexpr uint16_t kProtocolVersion = 280;
constexpr uint32_t kRequestMagic = 0x87654321;
constexpr uint32_t kResponseMagic = 0xFEDCBA98;
constexpr uint32_t kStatusNoTicket = 513;
constexpr uint32_t kStatusUnknownOperation = 1027;
constexpr int kHttpBadRequest = 400;
constexpr int kPortAttempts = 20;

void ReadHeader(Reader& in, Request& request) {
    // Reads the version and then the magic number, in the order in which they arrive; the short
    // circuit does no harm, as a mismatch ends the request.
    if (in.U16() != kProtocolVersion || in.U32() != kRequestMagic) throw MalformedRequest("not a Center request");
    request.timeZone = static_cast<int8_t>(in.U8());
    request.id = in.U32();
    request.ticket = in.Text16();
    request.extraText = in.Text16();
}

void WriteReply(Writer& out, const Call& call, const Fault& fault) {
    // The fault's status wins over the one the operation set. A refused operation gets a status
    // and a text only; the back-off time and the body follow a status of 0.
    if (fault.opStatus != 0) {
        out.U32(fault.opStatus).Text16(fault.statusText);
        return;
    }
    out.U32(call.status).Text16(call.statusText);
    if (call.status == 0) out.U32(fault.backOffSeconds).Raw(fault.replyBody.value_or(call.out.Bytes()));
}

}  // namespace

// A ping is a request without operations, so no code in the list stands for it.
bool Request::Has(Op op) const { return op == Op::Ping ? ops.empty() : std::ranges::count(ops, op) > 0; }

Center::Center(const CenterOptions& options) : options_(options) {
    AddServices();
    Listen();
}

Center::~Center() = default;

// A port that is free on the first address may be taken on another.
void Center::Listen() {
    // Start overwrites the option with the port it got, so the wish is remembered here.
    const uint16_t wantedPort = options_.port;
    for (int attempt = 1;; ++attempt) {
        try {
            for (int centre = 1; centre <= options_.centres; ++centre) Start(centre);
            return;
        } catch (const std::system_error&) {
            // A port that was asked for is not swapped for another; only a free choice is tried
            // again, up to 20 times.
            if (wantedPort != 0 || attempt == kPortAttempts) throw;
            // The centres already started hold the port that failed elsewhere, and must go so that
            // all share the next one.
            servers_.clear();
            options_.port = 0;
        }
    }
}

std::string Center::Config() const {
    return std::string("ServerAddress=127.0.0.") + (options_.centres > 1 ? "%d" : "1") +
           ";Port=" + std::to_string(Port());
}

void Center::Stop(int centre) {
    // Answer itself takes the other mutex, so a request under way need not wait for this one.
    const std::lock_guard lock(serversMutex_);
    servers_.erase(centre);
}

void Center::Start(int centre) {
    const std::lock_guard lock(serversMutex_);
    const auto answer = [this, centre](const HttpRequest& http) { return Answer(centre, http); };
    // A centre that is already running is left as it is, as try_emplace builds nothing for a key
    // it has.
    const auto server = servers_.try_emplace(centre, answer, "127.0.0." + std::to_string(centre), options_.port).first;
    // The first centre fixes the port for those after it, and for one that is stopped and started
    // again.
    if (options_.port == 0) options_.port = server->second.Port();
}

void Center::Script(Fault fault) {
    const auto lock = Lock();
    faults_.push_back(std::move(fault));
}

void Center::ClearFaults() {
    const auto lock = Lock();
    faults_.clear();
}

std::vector<Request> Center::Requests() const {
    const auto lock = Lock();
    return log_;
}

std::vector<Request> Center::Requests(Op op) const {
    std::vector<Request> requests = Requests();
    // Filters a copy, after the lock is gone.
    std::erase_if(requests, [op](const Request& request) { return !request.Has(op); });
    return requests;
}

bool Center::WaitFor(const std::function<bool(const Request&)>& fits, size_t count) const {
    auto lock = Lock();
    // The whole log is counted, including requests from before the call. The predicate runs under
    // the lock, so it must not call members that take it. With logging off, nothing is there to
    // count and the wait runs out.
    return logged_.wait_for(lock, kPatience,
                            [&] { return static_cast<size_t>(std::ranges::count_if(log_, fits)) >= count; });
}

bool Center::WaitFor(Op op, size_t count) const {
    return WaitFor([op](const Request& request) { return request.Has(op); }, count);
}

void Center::Handle(Op op, Operation operation) {
    const auto lock = Lock();
    operations_[op] = std::move(operation);
}

// A malformed request is answered with 400, is not logged and uses up no fault. Operations that
// ran before the malformed part keep their effect.
HttpResponse Center::Answer(int centre, const HttpRequest& http) try {
    Request request;
    request.centre = centre;
    request.connection = http.connection;
    request.target = http.target;
    request.host = http.Header("Host");
    Reader in(http.body);
    ReadHeader(in, request);

    const auto lock = Lock();
    const std::vector<Reply> replies = RunOperations(in, request);
    // Comes after the operations because a fault is matched against their codes, so an operation
    // has taken effect even when the fault hides its reply.
    const Fault fault = TakeFault(request);
    std::string body = Encode(request, replies, fault);
    // Moves the request away, so the reply must be encoded before.
    if (options_.logRequests) log_.push_back(std::move(request));
    logged_.notify_all();
    return {.status = fault.httpStatus, .body = std::move(body), .delay = fault.delay, .drop = fault.drop};
} catch (const MalformedRequest& error) {
    return {.status = kHttpBadRequest, .body = error.what()};
}

std::vector<Center::Reply> Center::RunOperations(Reader& in, Request& request) {
    std::vector<Reply> replies;
    // A code of 0 ends the list.
    while (const uint8_t code = in.U8()) {
        // Noted before the lookup, so that an unknown operation appears in the log too.
        const Op op = request.ops.emplace_back(Op{code});
        Call& call = replies.emplace_back(Reply{op, {in, request}}).call;
        const auto operation = operations_.find(op);
        if (operation == operations_.end()) {
            call.status = kStatusUnknownOperation;
            call.statusText = "Unknown operation";
            return replies;  // nobody knows where its body ends
        }
        operation->second(call);
    }
    if (!in.Rest().empty()) throw MalformedRequest("bytes behind the last operation");
    return replies;
}

Fault Center::TakeFault(const Request& request) {
    for (Fault& fault : faults_) {
        const bool fits =
            (!fault.op || request.Has(*fault.op)) && (fault.centre == 0 || fault.centre == request.centre);
        // A used-up fault is passed over, which gives the next one that fits its turn: one with a
        // count of 2 serves two requests.
        if (!fits || fault.times == 0) continue;
        if (fault.times != Fault::kAlways) --fault.times;
        return fault;
    }
    // Reached only when no scripted fault fits, so a script also takes the place of the ticket
    // check.
    if (request.ticket.empty() && !request.Has(Op::Ping) && !request.Has(Op::Auth)) {
        return {.status = kStatusNoTicket, .statusText = "No ticket"};
    }
    return {};
}

std::string Center::Encode(const Request& request, const std::vector<Reply>& replies, const Fault& fault) {
    Writer out;
    out.U32(kResponseMagic + fault.wrongMagic).U8(0).U32(request.id + fault.wrongId);
    out.U32(fault.status).Text16(fault.status != 0 ? fault.statusText : "");
    if (fault.status == 0) {
        // A fault tied to an operation alters that reply alone; one without an operation equals
        // any code here and alters them all.
        for (const auto& [op, call] : replies) WriteReply(out, call, fault.op.value_or(op) == op ? fault : Fault{});
    }
    // Cuts from the end, and no more than there is: of 10 bytes a cut of 4 leaves the first 6, and
    // a cut of 99 leaves nothing.
    return out.Bytes().substr(0, out.Bytes().size() - std::min(fault.cutOff, out.Bytes().size()));
}

}  // namespace standin
