#include "standins/downloads/download_server.hpp"

#include <ctime>

namespace standin {
namespace {

constexpr std::time_t kFirstVersionTime = 1'700'000'000;
constexpr std::time_t kSecondsBetweenVersions = 60;

std::string HttpDate(std::time_t time) {
    std::tm fields{};
    gmtime_r(&time, &fields);
    char text[64];
    return {text, std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &fields)};
}

// A client that takes us for its proxy sends a whole URL.
std::string PathOf(const HttpRequest& request) {
    constexpr std::string_view kScheme = "http://";
    const size_t start = request.target.starts_with(kScheme) ? request.target.find('/', kScheme.size()) : 0;
    return start == std::string::npos ? "/" : request.target.substr(start);
}

}  // namespace

DownloadServer::DownloadServer(const std::string& address, uint16_t port)
    : server_([this](const HttpRequest& request) { return Answer(request); }, address, port) {}

std::string DownloadServer::Publish(const std::string& path, std::string content) {
    const std::lock_guard lock(mutex_);
    const std::string lastModified = HttpDate(kFirstVersionTime + kSecondsBetweenVersions * versions_++);
    files_[path] = {std::move(content), lastModified};
    return lastModified;
}

void DownloadServer::Withdraw(const std::string& path) {
    const std::lock_guard lock(mutex_);
    files_.erase(path);
}

void DownloadServer::AnswerOnce(const std::string& path, HttpResponse response) {
    const std::lock_guard lock(mutex_);
    scripted_[path].push_back(std::move(response));
}

void DownloadServer::BeforeAnswering(const std::string& path, std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    actions_[path] = std::move(action);
}

std::vector<HttpRequest> DownloadServer::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<HttpRequest> DownloadServer::Requests(std::string_view path) const {
    std::vector<HttpRequest> requests = Requests();
    std::erase_if(requests, [path](const HttpRequest& request) { return PathOf(request) != path; });
    return requests;
}

HttpResponse DownloadServer::Answer(const HttpRequest& request) {
    std::function<void()> action;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = actions_.find(PathOf(request)); found != actions_.end()) {
            action = std::move(found->second);
            actions_.erase(found);
        }
    }
    if (action) action();
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const std::string path = PathOf(request);

    if (std::deque<HttpResponse>& script = scripted_[path]; !script.empty()) {
        HttpResponse response = std::move(script.front());
        script.pop_front();
        return response;
    }
    if (request.method == "POST") return {.body = "Thank you"};

    const auto found = files_.find(path);
    if (found == files_.end()) return {.status = 404, .body = "No such file"};
    const File& file = found->second;
    if (request.Header("If-Modified-Since") == file.lastModified) return {.status = 304};
    return {.headers = {{"Last-Modified", file.lastModified}}, .body = file.content};
}

}  // namespace standin
