#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "kwb/http/response_parser.hpp"
#include "standins/center/codec.hpp"
#include "tests/center/fixtures.hpp"
#include "tests/support/reply_footprint.hpp"

namespace VORNSDK {
namespace {

using testing::StartsWith;

constexpr uint32_t kResponseMagic = 0xFEDCBA98;

// Magic, reserved byte, the request's id, status and its text, the operation's status, its text and back-off; then
// more than the first read of our own client takes, so that what follows the body is not read with it.
std::string AnswerTo(const test::RawMessage& request) {
    standin::Writer out;
    out.U32(kResponseMagic).U8(0).Raw(request.body.substr(test::kRequestIdInRequest, test::kRequestIdSize));
    out.U32(0).Text16("").U32(0).Text16("").U32(0).Raw(std::string(2000, 'p'));
    return out.Bytes();
}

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

// How a centre lets a connection go without answering the request that it has read.
enum class Ending { Close, Reset };

// A centre on a raw socket that keeps its connections and answers a request with success where `answers` says so
// (connections and requests on each are counted from 1); elsewhere it ends the connection.
class ClosingCentre {
public:
    using Answers = std::function<bool(int connection, int request)>;

    ClosingCentre(Ending ending, Answers answers)
        : server_([this, ending, answers = std::move(answers)](test::RawConnection& peer) {
              const int connection = ++connections_;
              for (int request = 1; const auto received = peer.Read(); ++request) {
                  if (!answers(connection, request)) {
                      if (ending == Ending::Reset) peer.ResetOnClose();
                      return;
                  }
                  peer.Send(test::RawResponse("200 OK", AnswerTo(*received), "Connection: Keep-Alive\r\n"));
              }
          }) {}

    int ConnectionCount() const { return server_.ConnectionCount(); }
    std::string Config() const { return "Port=" + std::to_string(server_.Port()); }

private:
    std::atomic<int> connections_ = 0;  // Declared before the server, whose scripts count them.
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

// An answer in one chunk, with the header lines given.
std::string Chunked(std::string_view headerLines, const std::string& body) {
    char size[32];
    snprintf(size, sizeof size, "%zx\r\n", body.size());
    return "HTTP/1.1 200 OK\r\n" + std::string(headerLines) + "Transfer-Encoding: chunked\r\n\r\n" + size + body +
           "\r\n0\r\n\r\n";
}

// Read one way or another, such an answer gives a different body, and what follows it would be taken for the next.
TEST_P(Framing, AnAnswerWhoseHeadersLeaveItsEndInDoubtIsRefusedAndGivesTheCentreUp) {
    const auto length = [](size_t size) { return "Content-Length: " + std::to_string(size) + "\r\n"; };
    const struct {
        const char* name;
        RawCentre::Frame frame;
        bool refused;
    } cases[] = {
        {"one length", [](const std::string& body) { return test::RawResponse("200 OK", body); }, false},
        {"the same twice",
         [](const std::string& body) {
             return test::RawResponse("200 OK", body, "Content-Length:  " + std::to_string(body.size()) + " \r\n");
         },
         false},
        {"a longer one first",
         [&](const std::string& body) { return test::RawResponse("200 OK", body, length(body.size() * 10)); }, true},
        {"none left",
         [](const std::string& body) { return test::RawResponse("200 OK", body, "content-length: 0\r\n"); }, true},
        {"chunks after the length", [&](const std::string& body) { return Chunked(length(body.size()), body); }, true},
        {"chunks before the length",
         [&](const std::string& body) {
             std::string answer = Chunked("", body);
             return answer.insert(answer.find("\r\n\r\n") + 2, length(body.size()));
         },
         true},
        // A blank may stand between a header's name and its colon.
        {"a longer one named loosely",
         [](const std::string& body) {
             return test::RawResponse("200 OK", body, "Content-Length : " + std::to_string(body.size() * 10) + "\r\n");
         },
         true},
        {"chunks named loosely beside the length",
         [](const std::string& body) { return test::RawResponse("200 OK", body, "Transfer-Encoding\t: chunked\r\n"); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RawCentre centre(c.frame);
        CenterLink link(unused, With(centre.Config()));
        CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
        EXPECT_THAT(Outcome([&] { session.ReportIP("x"); }), c.refused ? StartsWith("comm 200 ") : StartsWith("ok"));
        EXPECT_EQ(session.GetLastCommStatus(), c.refused ? CommStatus::Down : CommStatus::Up);
    }
}

// libcurl alone would read up to 300 KiB of header lines, and fail a longer block without giving the centre up.
TEST_P(Framing, AHeaderBlockLongerThanTheCeilingIsRefusedAndGivesTheCentreUp) {
    constexpr size_t kCeiling = kwb::http::ResponseParser::kMaxHeaderSize;
    for (const size_t blockSize : {kCeiling, kCeiling + 1}) {
        SCOPED_TRACE(blockSize);
        const RawCentre centre([&](const std::string& body) {
            const std::string bare = test::RawResponse("200 OK", body, "X-Padding: \r\n");
            const size_t padding = blockSize - (bare.find("\r\n\r\n") + 4);
            return test::RawResponse("200 OK", body, "X-Padding: " + std::string(padding, 'p') + "\r\n");
        });
        CenterLink link(unused, With(centre.Config()));
        CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
        const bool refused = blockSize > kCeiling;
        EXPECT_THAT(Outcome([&] { session.ReportIP("x"); }), refused ? StartsWith("comm 200 ") : StartsWith("ok"));
        EXPECT_EQ(session.GetLastCommStatus(), refused ? CommStatus::Down : CommStatus::Up);
    }
}

// A centre or a load balancer may end a kept connection just as the next request goes out on it. libcurl sends such a
// request again by itself, but only five times in the life of its handle.
TEST_P(Framing, ARequestOnAKeptConnectionThatTheCentreEndedIsSentAgainOnANewOne) {
    constexpr int kRequests = 8;
    for (const Ending ending : {Ending::Close, Ending::Reset}) {
        SCOPED_TRACE(ending == Ending::Close ? "closed" : "reset");
        const ClosingCentre centre(ending, [](int, int request) { return request == 1; });
        CenterLink link(unused, With(centre.Config()));
        CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
        for (int request = 0; request < kRequests; ++request) {
            EXPECT_EQ(Outcome([&] { session.ReportIP("x"); }), "ok") << request;
        }
        EXPECT_EQ(centre.ConnectionCount(), kRequests);
        EXPECT_EQ(session.GetLastCommStatus(), CommStatus::Up);
    }
}

TEST_P(Framing, ARequestIsSentAgainOnlyOnce) {
    for (const Ending ending : {Ending::Close, Ending::Reset}) {
        SCOPED_TRACE(ending == Ending::Close ? "closed" : "reset");
        const ClosingCentre centre(ending, [](int connection, int request) { return connection == 1 && request == 1; });
        CenterLink link(unused, With(centre.Config()));
        CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);
        EXPECT_EQ(Outcome([&] { session.ReportIP("x"); }), "ok");
        EXPECT_THAT(Outcome([&] { session.ReportIP("x"); }), StartsWith("comm 200 "));
        EXPECT_EQ(centre.ConnectionCount(), 2);
    }
}

}  // namespace
}  // namespace VORNSDK
