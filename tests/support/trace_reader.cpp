#include "tests/support/trace_reader.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdexcept>

#include "kwb/platform/temp_folder.hpp"
#include "tests/support/waiting.hpp"

namespace test {
namespace {

constexpr size_t kHeaderSize = 9;

}  // namespace

TraceReader::TraceReader(Writer writer, std::string_view channel)
    : path_(kwb::GetTempPathString() + std::string(channel)), socket_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{.sun_family = AF_UNIX};
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot bind " + path_);
    }
    const auto heard = [&] {
        channel == kwb::kTraceChannelName ? kwb::KwbTrace("Hello") : kwb::KwbTraceDiag(kwb::kDiagNotice, "Hello");
        return !Records().empty();
    };
    if (writer == Writer::ThisProgram && !Eventually(heard)) throw std::runtime_error("nothing arrives at " + path_);

    thread_ = std::thread([this] {
        pollfd wanted{.fd = socket_.Get(), .events = POLLIN | POLLRDHUP};
        while (poll(&wanted, 1, -1) < 0 || !(wanted.revents & POLLRDHUP)) Drain();
    });
}

TraceReader::~TraceReader() {
    unlink(path_.c_str());
    shutdown(socket_.Get(), SHUT_RD);
    thread_.join();
}

void TraceReader::Drain() {
    const std::lock_guard lock(mutex_);
    char record[32768];
    for (;;) {
        sockaddr_storage storage;
        auto* writer = reinterpret_cast<sockaddr*>(&storage);
        socklen_t writerSize = sizeof storage;
        const ssize_t size = recvfrom(socket_.Get(), record, sizeof record, MSG_DONTWAIT, writer, &writerSize);
        if (size <= 0) return;
        // This lifts the kernel's limit of ten queued records.
        if (records_.empty()) connect(socket_.Get(), writer, writerSize);
        records_.emplace_back(record, size);
    }
}

std::vector<std::string> TraceReader::Records() {
    Drain();
    const std::lock_guard lock(mutex_);
    return records_;
}

std::string TraceReader::Text() {
    std::string text;
    for (const std::string& record : Records()) text += record.c_str() + kHeaderSize;
    return text;
}

bool TraceReader::WaitFor(std::string_view text) {
    return Eventually([&] { return Text().find(text) != std::string::npos; });
}

}  // namespace test
