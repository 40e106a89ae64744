#include "kwb/http/static_downloader.hpp"

#include "kwb/base/trace.hpp"
#include "kwb/net/ip_address.hpp"

namespace kwb::http {
namespace {

const char* Describe(HttpError code) {
    switch (code) {
        case HttpError::ConnectFailed:
            return "Failed to connect";
        case HttpError::ConnectTimeout:
            return "Timeout";
        case HttpError::SendTimeout:
            return "Send Timeout";
        case HttpError::ReceiveTimeout:
            return "Receive Timeout";
        case HttpError::RequestTimeout:
            return "Request Timeout";
        case HttpError::NotFound:
            return "Not Found";
        default:
            return "Unknown Error";
    }
}

void LogDownloadError(HttpError code, const std::string& text) {
    KwbTrace("KWBStaticDownloader::Download %s %s", Describe(code), text.c_str());
}

bool IsSuccess(int32_t status) { return status / 100 == 2; }

// True when the response carries the item.
bool CheckResponse(const KWBHttpResponse& response, const std::string& url, KWBStaticContent& content) {
    const int32_t status = response.GetStatusCode();
    if (status == kStatusNotFound || response.GetBody().empty()) {
        content.SetLastModified({});
        LogDownloadError(HttpError::NotFound, url);
        return false;
    }
    if (!IsSuccess(status)) {
        KwbTrace("KWBStaticDownloader::Download Bad http status %d %s", status, url.c_str());
        return false;
    }
    return true;
}

// True when the response has become the content.
bool StoreResponse(const KWBHttpResponse& response, const std::string& url, KWBStaticContent& content) {
    if (!content.Store(response.GetBody())) {
        KwbTrace("[KWBStaticDownloader::Download] uncompress failed");
        return false;
    }
    content.SetLastModified(response.GetLastModified());
    KwbTrace("[KWBStaticDownloader::Download] Download Static Data %s Finished", url.c_str());
    return true;
}

}  // namespace

DownloadResult KWBStaticDownloader::Download(KWBStaticContent& content) const {
    KWBHttpRequest request = BuildRequest(content);
    DownloadResult result;
    bool anyResolved = false;
    for (CHttpUrl source : content.Sources()) {
        if (!ResolveCurrentHost(source)) continue;
        anyResolved = true;
        try {
            const KWBHttpResponse response = DownloadFromHost(source, request);
            result.status = response.GetStatusCode();
            const std::string url = source.ToString();
            if (result.status == kStatusNotModified) {
                KwbTrace("KWBStaticDownloader::Download Not Modified %s", url.c_str());
                return result;
            }
            result.succeeded = CheckResponse(response, url, content) && StoreResponse(response, url, content);
            if (result.succeeded) return result;
        } catch (const HttpException& error) {
            LogDownloadError(error.GetCode(), error.what());
        }
    }
    KwbTrace("[KWBStaticDownloader::Download] - %s",
             anyResolved ? "Download failed from all of the provided hosts." : "Can't resolve any of provided hosts");
    return result;
}

std::string KWBStaticDownloader::ResolveHost(const std::string& hostName) const {
    const std::optional<ResolvedHost> host = kwb::ResolveHost(options_.resolver, hostName, 1);
    return host && host->addresses.size() == 1 ? FormatIPv4(host->addresses.front()) : std::string();
}

KWBHttpRequest KWBStaticDownloader::BuildRequest(KWBStaticContent& content) const {
    KWBHttpRequest request;
    if (!boundary_.empty()) request.SetContentType(ContentType::MultipartFormData, boundary_);
    if (!content.GetLastModified().empty()) request.SetIfModifiedSince(content.GetLastModified());
    request.SetBody(content.GetData());
    return request;
}

bool KWBStaticDownloader::ResolveCurrentHost(CHttpUrl& source) const {
    source.proxy = options_.proxy;
    if (source.proxy.InUse()) return true;

    source.address = ResolveHost(source.host);
    if (!source.address.empty()) return true;
    KwbTrace("KWBStaticDownloader::ResolveCurrentHost() - Can't resolve host %s", source.host.c_str());
    return false;
}

KWBHttpResponse KWBStaticDownloader::DownloadFromHost(const CHttpUrl& source, KWBHttpRequest& request) const {
    // The client has no TLS: an "https" source would get its credentials in the clear.
    if (source.scheme != Scheme::Http) {
        throw HttpException(HttpError::BadRequest, "Unsupported scheme in " + source.ToString());
    }
    request.RemoveHeader("Authorization");
    if (!source.user.empty() && !source.password.empty()) request.SetBasicAuthorization(source.user, source.password);

    KWBHttpClient client({.method = options_.method, .timeouts = options_.timeouts, .verbose = options_.verbose});
    client.Open(source);
    client.SendRequest(request);
    return client.ReadResponse();
}

}  // namespace kwb::http
