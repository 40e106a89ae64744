#include <condition_variable>
#include <mutex>

#include "standins/center/codec.hpp"
#include "tests/center/fixtures.hpp"
#include "tests/support/reply_footprint.hpp"

namespace VORNSDK {
namespace {

using testing::StartsWith;

constexpr uint32_t kResponseMagic = 0xFEDCBA98;

// A centre on a raw socket that answers every request with success, framed by `frame`.
class RawCentre {
public:
    using Frame = std::function<std::string(const std::string& body)>;

    // `later` follows an answer when FollowAnswer() says so, once the client has taken the answer.
    explicit RawCentre(Frame frame, std::string later = "")
        : server_([this, frame = std::move(frame), later = std::move(later)](test::RawConnection& peer) {
              while (const auto request = peer.Read()) {
                  if (!later.empty()) Count(answered_);
                  peer.Send(frame(AnswerTo(*request)));
                  if (later.empty() || !AwaitFollowing()) continue;
                  peer.Send(later);
                  Count(followed_);
              }
          }) {}

    ~RawCentre() { Count(stopping_); }

    // Returns once what follows the last answer is sent; at once when no answer is waiting for it.
    void FollowAnswer() {
        std::unique_lock lock(mutex_);
        if (answered_ <= allowed_) return;
        ++allowed_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return followed_ >= allowed_; });
    }

    int ConnectionCount() const { return server_.ConnectionCount(); }
    std::string Config() const { return "Port=" + std::to_string(server_.Port()); }

private:
    // Magic, reserved byte, the request's id, status and its text, the operation's status, its text and back-off;
    // then more than the first read of our own client takes, so that what follows the body is not read with it.
    static std::string AnswerTo(const test::RawMessage& request) {
        standin::Writer out;
        out.U32(kResponseMagic).U8(0).Raw(request.body.substr(test::kRequestIdInRequest, test::kRequestIdSize));
        out.U32(0).Text16("").U32(0).Text16("").U32(0).Raw(std::string(2000, 'p'));
        return out.Bytes();
    }

    // False when the centre is going away.
    bool AwaitFollowing() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ > 0 || allowed_ >= answered_; });
        return stopping_ == 0;
    }

    void Count(int& counter) {
        const std::lock_guard lock(mutex_);
        ++counter;
        changed_.notify_all();
    }

    // Declared before the server, whose scripts use them until it is gone.
    std::mutex mutex_;
    std::condition_variable changed_;
    int answered_ = 0, allowed_ = 0, followed_ = 0, stopping_ = 0;
    test::RawServer server_;
};

class Framing : public OnBothTransports {
protected:
    const Center unused;
};

INSTANTIATE_TEST_SUITE_P(, Framing, Framing::Values(), Framing::Name);

TEST_P(Framing, AConnectionWhoseAnswerWasFollowedByMoreBytesIsNotUsedAgain) {
    const RawCentre centre([](const std::string& body) {
        return test::RawResponse("200 OK", body, "Connection: Keep-Alive\r\n") + "HTTP/1.1 200 OK\r\n";
    });
    CenterLink link(unused, With(centre.Config()));
    CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
    for (int request = 0; request < 3; ++request) EXPECT_EQ(Outcome([&] { session.ReportIP("x"); }), "ok");
    EXPECT_EQ(centre.ConnectionCount(), 3);
    EXPECT_EQ(session.GetLastCommStatus(), CommStatus::Up);
}

// What came while idle would be taken for the answer to the next request.
TEST_P(Framing, AConnectionThatReceivedMoreBytesWhileIdleIsNotUsedAgain) {
    RawCentre centre(
        [](const std::string& body) { return test::RawResponse("200 OK", body, "Connection: Keep-Alive\r\n"); },
        "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    CenterLink link(unused, With(centre.Config()));
    CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
    for (int request = 0; request < 3; ++request) {
        EXPECT_EQ(Outcome([&] { session.ReportIP("x"); }), "ok");
        centre.FollowAnswer();
    }
    EXPECT_EQ(centre.ConnectionCount(), 3);
    EXPECT_EQ(session.GetLastCommStatus(), CommStatus::Up);
}

TEST_P(Framing, AnAnswerIsRefusedWhenItsContentLengthsDisagree) {
    // Each gives the header line in front of the true length.
    const struct {
        const char* name;
        std::function<std::string(size_t)> otherLength;
        bool refused;
    } cases[] = {
        {"none", [](size_t) { return ""; }, false},
        {"the same", [](size_t size) { return "Content-Length:  " + std::to_string(size) + " \r\n"; }, false},
        {"longer", [](size_t size) { return "Content-Length: " + std::to_string(size * 10) + "\r\n"; }, true},
        {"none left", [](size_t) { return "content-length: 0\r\n"; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RawCentre centre(
            [&](const std::string& body) { return test::RawResponse("200 OK", body, c.otherLength(body.size())); });
        CenterLink link(unused, With(centre.Config()));
        CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
        EXPECT_THAT(Outcome([&] { session.ReportIP("x"); }), c.refused ? StartsWith("comm 200 ") : StartsWith("ok"));
    }
}

}  // namespace
}  // namespace VORNSDK
