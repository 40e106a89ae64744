#pragma once

#include <cstdint>
#include <string>

#include "kwb/http/http_client.hpp"
#include "kwb/http/static_content.hpp"
#include "kwb/net/resolver.hpp"

namespace kwb::http {

// How a downloader reaches its sources.
struct DownloaderOptions {
    CProxySettings proxy{};
    HostResolverFunction resolver = HostResolver();  // Not asked when there is a proxy. Null resolves nothing.
    HttpTimeouts timeouts{};
    HttpMethod method = HttpMethod::Get;
    bool verbose = false;
};

struct DownloadResult {
    bool succeeded = false;
    int32_t status = 0;  // Of the last source that answered; 0 when none did.

    bool SucceededOrNotModified() const { return succeeded || status == kStatusNotModified; }
};

// Fetches an item from the first of its sources that delivers it, or uploads one in the same way.
class KWBStaticDownloader {
public:
    explicit KWBStaticDownloader(DownloaderOptions options) : options_(std::move(options)) {}

    // Makes the requests multipart/form-data.
    void SetMultipartBoundary(std::string boundary) { boundary_ = std::move(boundary); }

    // Succeeds when a 2xx answer has replaced the content's data and Last-Modified text. A 304 ends the search and
    // changes nothing. A 404 or an empty body clears Last-Modified, so that the next download asks unconditionally.
    // Failures of a source are only traced; cancellation and a failing spill file (KWBAppExcep) pass on.
    DownloadResult Download(KWBStaticContent& content) const;

    // The host's first address in dotted form, or the empty text.
    std::string ResolveHost(const std::string& hostName) const;

private:
    KWBHttpRequest BuildRequest(KWBStaticContent& content) const;
    bool ResolveCurrentHost(CHttpUrl& source) const;
    KWBHttpResponse DownloadFromHost(const CHttpUrl& source, KWBHttpRequest& request) const;

    const DownloaderOptions options_;
    std::string boundary_;
};

}  // namespace kwb::http
