#include "kwb/http/curl_easy.hpp"

#include <curl/curl.h>

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/framing.hpp"
#include "kwb/text/header_iterator.hpp"

namespace kwb::http {
namespace {

static_assert(kCurlOk == CURLE_OK && kCurlCouldNotConnect == CURLE_COULDNT_CONNECT &&
              kCurlTimedOut == CURLE_OPERATION_TIMEDOUT && kCurlAnswerTooLong == CURLE_FILESIZE_EXCEEDED);

// How a connection that its peer has ended shows, depending on when the end came and how.
constexpr CURLcode kBrokenConnection[] = {CURLE_GOT_NOTHING, CURLE_SEND_ERROR, CURLE_RECV_ERROR};

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; Win32; Orvanta Http Client (curl))";

// An empty value keeps libcurl from spending a round trip on "Expect: 100-continue".
constexpr char kNoExpectHeader[] = "Expect:";

size_t WriteResponse(char* data, size_t size, size_t count, void* easy) noexcept {
    return static_cast<CurlEasy*>(easy)->StoreResponse({data, size * count}) ? size * count : 0;
}

size_t ReadHeaderLine(char* data, size_t size, size_t count, void* easy) noexcept {
    return static_cast<CurlEasy*>(easy)->NoteHeaderLine({data, size * count}) ? size * count : 0;
}

unsigned long AuthenticationMethods(ProxyMode mode) {
    switch (mode) {
        case ProxyMode::Ntlm:
            return CURLAUTH_NTLM;
        case ProxyMode::Basic:
            return CURLAUTH_BASIC;
        default:
            return CURLAUTH_ANY;
    }
}

}  // namespace

std::unique_ptr<CurlEasy> CurlEasy::Create(const CurlOptions& options) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (easy) return std::unique_ptr<CurlEasy>(new CurlEasy(easy.release(), options));
    KwbTrace("CCURLWrapper::HandleRequest failed to init handler");
    return nullptr;
}

CurlEasy::CurlEasy(NativeCurlHandle easy, const CurlOptions& options) : easy_(easy), options_(options) {
    curl_easy_setopt(easy_, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, long{options.transferTimeoutMs});
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long{options.connectTimeoutMs});
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_PORT, long{options.port});
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, WriteResponse);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, ReadHeaderLine);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodySize));
    SetProxy();
}

CurlEasy::~CurlEasy() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
}

void CurlEasy::PrepareEasyHandle(CCURLWrapperRequest& request, const CurlTarget& target) {
    const std::string url = "http://" + (options_.proxy.InUse() ? target.hostName : target.address) + options_.path;
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    SetHeaders(target.hostName);
    request_ = &request;
    contentLength_.reset();
    transferEncoded_ = false;
    headerBlockSize_ = 0;
    sentAgain_ = false;
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 0L);

    // Given a null body, libcurl would read one from the host's standard input.
    const std::string_view body = request.RequestBody().GetData();
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
}

int32_t CurlEasy::Perform() {
    const int32_t result = PerformOnce();
    return SendAgainOnNewConnection(result) ? PerformOnce() : result;
}

// libcurl sends again by itself where a kept connection broke, but only five times in the life of a handle.
bool CurlEasy::SendAgainOnNewConnection(int32_t result) {
    if (sentAgain_ || !std::ranges::count(kBrokenConnection, result) || !ReusedAConnection()) return false;
    long headerBytes = 0;
    curl_easy_getinfo(easy_, CURLINFO_HEADER_SIZE, &headerBytes);
    if (headerBytes > 0 || request_->ResponseBody().Size() > 0) return false;

    KwbTrace("CCURLWrapper::transfer kept connection broke (%d), sending again on a new one", result);
    sentAgain_ = true;
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    return true;
}

int32_t CurlEasy::PerformOnce() {
    CurlMulti& multi = ownMulti_ ? *ownMulti_ : ownMulti_.emplace(options_.maxConnections);
    if (!multi.Add(easy_, this)) return CURLE_FAILED_INIT;
    const struct Removal {
        CurlMulti& multi;
        NativeCurlHandle easy;
        ~Removal() { multi.Remove(easy); }
    } removal{multi, easy_};

    while (multi.PerformMulti()) {
        if (const auto finished = multi.NextFinished()) return finished->result;
        multi.Wait();
    }
    return CURLE_OUT_OF_MEMORY;
}

// libcurl refuses an announced length past the ceiling itself, but not one that it learns only at the end.
bool CurlEasy::StoreResponse(std::string_view bytes) noexcept try {
    KWBBigBuffer& answer = request_->ResponseBody();
    if (answer.Size() == 0) answer.Reserve(DeclaredLength());
    if (bytes.size() > options_.maxBodySize - answer.Size()) {
        KwbTrace("CCURLWrapper::writer answer longer than %zu bytes", options_.maxBodySize);
        request_->SetRefusal(FormatString("answer longer than %zu bytes", options_.maxBodySize));
        return false;
    }
    answer.Write(bytes);
    return true;
} catch (const std::exception&) {
    KwbTrace("CCURLWrapper::writer failed to store message");
    return false;
}

// libcurl would take the last of two lengths, or the chunks over a length, and read header lines up to 300 KiB,
// where our own client refuses the answer.
bool CurlEasy::NoteHeaderLine(std::string_view line) noexcept try {
    if (line.starts_with("HTTP/")) {  // a proxy's answer, or an interim one, came before
        contentLength_.reset();
        transferEncoded_ = false;
        headerBlockSize_ = 0;
    }
    headerBlockSize_ += line.size();
    if (headerBlockSize_ > ResponseParser::kMaxHeaderSize) return Refuse(kHeaderBlockTooLarge);
    // Named as our own client finds them, which also takes a name followed by blanks, where libcurl ignores it.
    const CHeaderIterator header(line);
    if (header.HasName("Content-Length")) {
        std::string value(Trim(header.GetValue(), IsSpace));
        if (contentLength_ && *contentLength_ != value) return Refuse(kLengthsDisagree);
        contentLength_ = std::move(value);
    }
    if (header.HasName("Transfer-Encoding")) transferEncoded_ = true;
    if (contentLength_ && transferEncoded_) return Refuse(kLengthWithTransferEncoding);
    return true;
} catch (const std::exception&) {
    return false;
}

bool CurlEasy::Refuse(const char* why) noexcept try {
    KwbTrace("CCURLWrapper::header %s", why);
    request_->SetRefusal(why);
    return false;
} catch (const std::exception&) {
    return false;
}

int32_t CurlEasy::HttpStatus() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int32_t>(status);
}

void CurlEasy::SetProxy() {
    // The empty texts keep http_proxy and no_proxy in the host's environment from overruling the settings.
    const CProxySettings& proxy = options_.proxy;
    curl_easy_setopt(easy_, CURLOPT_PROXY, proxy.InUse() ? proxy.host.c_str() : "");
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
    if (!proxy.InUse()) return;

    curl_easy_setopt(easy_, CURLOPT_PROXYPORT, long{proxy.port});
    if (proxy.mode == ProxyMode::NoAuth) return;
    curl_easy_setopt(easy_, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, AuthenticationMethods(proxy.mode));
}

// A transfer that reused a connection made none.
bool CurlEasy::ReusedAConnection() const {
    long connects = 0;
    return curl_easy_getinfo(easy_, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0;
}

// 0 when the answer does not say.
size_t CurlEasy::DeclaredLength() const {
    curl_off_t length = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 && static_cast<uint64_t>(length) <= options_.maxBodySize ? static_cast<size_t>(length) : 0;
}

// Through a proxy, the URL names the host and libcurl derives the header from it.
void CurlEasy::SetHeaders(const std::string& hostName) {
    if (headers_ && headersHostName_ == hostName) return;

    const std::string hostLine = "Host: " + hostName;
    headersHostName_ = hostName;
    curl_slist_free_all(headers_);
    headers_ = options_.proxy.InUse() ? nullptr : curl_slist_append(nullptr, hostLine.c_str());
    if (curl_slist* const complete = curl_slist_append(headers_, kNoExpectHeader)) headers_ = complete;
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
}

}  // namespace kwb::http
