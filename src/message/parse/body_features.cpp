/*
 * Fills the signature's link, subject-body and attachment values once the whole message has been
 * read. CollectBodyFeatures() reads the finished collectors and the subject and attachments
 * already in the signature, so it has to run after these are complete. The settings decide whether
 * a link is reported in full, with shortened forms, or only kept raw.
 */
#include "message/parse/body_features.hpp"

#include <string>
#include <utility>

#include "message/parse/text_collectors.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {
namespace {

// The host, with a port other than 80, and the first `segments` segments of the path.
std::string UrlPrefix(const kwb::CNewUrlParser& url, uint32_t segments) {
    const std::string_view path = url.GetPath();
    size_t end = 0;
    // Searching from end + 1 steps over the slash found before, and at first over the leading one.
    // For "/a/b/c" and two segments `end` goes 0, 2, 4, which leaves "/a/b". With no further slash
    // it becomes npos, and the whole path is kept.
    for (uint32_t i = 0; i < segments && end != path.npos; ++i) end = path.find_first_of("/\\", end + 1);

    std::string prefix(url.GetHost());
    if (url.GetPort() != kwb::CNewUrlParser::kDefaultPort) prefix += ':' + std::to_string(url.GetPort());
    return prefix.append(path.substr(0, end));
}

void ReportFullUrl(const kwb::CNewUrlParser& url, CMessageSignature& signature) {
    // Each text goes both into the Url values and into fullUrls; the move has to come second, as
    // AddValue() still reads the text.
    const auto add = [&](std::string text) {
        signature.AddValue(FeatureKind::Url, text);
        signature.fullUrls.push_back(std::move(text));
    };
    add(url.GetNormalizedUrl());
    for (const uint32_t segments : signature.Settings().Ext().analysis.fullUrlDisassemblies) {
        // A count that reaches the URL's own number of path tokens is skipped, as there is nothing
        // to shorten.
        if (std::cmp_less(segments, url.GetPathTokenCount())) add(UrlPrefix(url, segments));
    }
}

void CollectLinks(const CMyURLScanner& scanner, CMessageSignature& signature) {
    const AnalysisExSettings& analysis = signature.Settings().Ext().analysis;
    for (const std::string& domain : scanner.EmailDomains()) {
        // Despite its name, the Center wants it behind the domain.
        if (analysis.mailPrefix && !domain.empty())
            signature.AddValue(FeatureKind::Domain, domain + *analysis.mailPrefix);
    }
    for (const std::string& key : scanner.UrlKeys()) signature.AddValue(FeatureKind::Url, key);
    for (const kwb::CNewUrlParser& url : scanner.Urls()) {
        if (analysis.reportFullUrl) {
            ReportFullUrl(url, signature);
        } else {
            // Without full reporting the raw URL is only kept in fullUrls, and the Url values come
            // from the keys above alone.
            signature.fullUrls.push_back(url.GetRawUrl());
        }
    }
}

}  // namespace

void CollectBodyFeatures(const TextCollectors& collectors, CMessageSignature& signature) {
    CollectLinks(collectors.urls, signature);
    // Relies on `ndr` being set whenever there is a collector for message ids.
    if (collectors.messageIds) signature.ndr->messageId = collectors.messageIds->Found();
    signature.Settings().Categories().subjectBody.ComposeValues(signature.subject, collectors.sampler.Samples(),
                                                                signature.Values(FeatureKind::SubjectBody));
    signature.attachmentValues = SelectAttachmentValues(signature.attachments);
}

}  // namespace VORNSDK
