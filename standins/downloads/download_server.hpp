#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "standins/common/loopback_server.hpp"

namespace standin {

// A host of static files on loopback. It answers GET with Last-Modified, or with 304 when If-Modified-Since names
// the current version, and thanks for every POST. Thread-safe. Paths begin with "/".
class DownloadServer {
public:
    explicit DownloadServer(const std::string& address = "127.0.0.1", uint16_t port = 0);

    uint16_t Port() const { return server_.Port(); }
    std::string Url(std::string_view path) const { return server_.Url(path); }

    // Puts up a file or a new version of it, exactly as given, and returns its Last-Modified text.
    // Each version is a minute younger than the one published before it.
    std::string Publish(const std::string& path, std::string content);
    void Withdraw(const std::string& path);

    // Answers the next request for the path with this, whatever is published. Several are used up in order.
    void AnswerOnce(const std::string& path, HttpResponse response);
    // Runs `action` once, when the next request for the path has come and before it is answered.
    void BeforeAnswering(const std::string& path, std::function<void()> action);

    // Every request so far, or those for one path, in the order of their arrival.
    std::vector<HttpRequest> Requests() const;
    std::vector<HttpRequest> Requests(std::string_view path) const;

private:
    struct File {
        std::string content;
        std::string lastModified;
    };

    HttpResponse Answer(const HttpRequest& request);

    mutable std::mutex mutex_;
    std::map<std::string, File> files_;
    std::map<std::string, std::deque<HttpResponse>> scripted_;
    std::map<std::string, std::function<void()>> actions_;
    std::vector<HttpRequest> requests_;
    int versions_ = 0;
    LoopbackServer server_;
};

}  // namespace standin
