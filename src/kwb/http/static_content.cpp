#include "kwb/http/static_content.hpp"

#include "kwb/archive/gzip.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/response_parser.hpp"
#include "kwb/net/url_parser.hpp"

namespace kwb::http {
namespace {

CHttpUrl ToEndpoint(const CNewUrlParser& url) {
    CHttpUrl endpoint{
        .port = url.GetPort(),
        .host = std::string(url.GetHost()),
        .path = url.GetPath().empty() ? "/" : std::string(url.GetPath()),
        .user = std::string(url.GetUserName()),
        .password = std::string(url.GetPassword()),
    };
    endpoint.SetScheme(UrlSchemeName(url.GetScheme()));
    return endpoint;
}

}  // namespace

KWBStaticContent::KWBStaticContent(StaticContentOptions options) : options_(std::move(options)), data_(NewBuffer()) {
    for (size_t i = 0; i < options_.sources.size(); ++i) {
        try {
            sources_.push_back(ToEndpoint(CNewUrlParser(options_.sources[i])));
        } catch (const CUrlException&) {
            // Not by its text, which may hold a password.
            KwbTrace("KWBStaticContent::KWBStaticContent() - Source %zu is not a valid URL", i);
        }
    }
}

bool KWBStaticContent::Store(std::string_view body) {
    std::unique_ptr<KWBBigBuffer> fresh = NewBuffer();
    if (!options_.compressed) {
        fresh->Write(body);
    } else if (KWBZipUtils::UncompressToBuffer(*fresh, body, ResponseParser::kMaxBodySize) != 0) {
        return false;
    }
    data_ = std::move(fresh);
    return true;
}

std::unique_ptr<KWBBigBuffer> KWBStaticContent::NewBuffer() const {
    return std::make_unique<KWBBigBuffer>(options_.memoryLimit, options_.spill);
}

}  // namespace kwb::http
