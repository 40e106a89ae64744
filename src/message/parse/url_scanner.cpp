#include "message/parse/url_scanner.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace VORNSDK {
namespace {

constexpr size_t kMaxUrlLength = 1024;
constexpr size_t kMaxEmailDomains = 20;
constexpr size_t kMaxSeenLinks = 1000;

std::string KeyOf(const kwb::CNewUrlParser& url, const TextSet& sdfHosts) {
    const std::string_view host = url.GetHost();
    if (url.GetPathTokenCount() == 0 || !sdfHosts.contains(host)) return std::string(host);
    return std::string(":").append(url.GetPath()).append(".ZYLOSUBFOLDER:").append(host);
}

}  // namespace

void CMyURLScanner::ScanText(std::string_view text, TextKind kind) {
    if (done_) return;
    rawExtractor_.Scan(text);
    if (kind == TextKind::Html) ScanHtmlLines(text);
    done_ = IsFull();
}

void CMyURLScanner::ScanHtmlLines(std::string_view text) {
    size_t nextCr = text.find('\r');
    size_t nextLf = text.find('\n');
    for (size_t start = 0; start < text.size();) {
        if (nextCr < start) nextCr = text.find('\r', start);
        if (nextLf < start) nextLf = text.find('\n', start);
        const std::string_view line = text.substr(start, std::min(nextCr, nextLf) - start);
        lineExtractor_.Scan(line);
        decoder_.Decode(line, decodedExtractor_);
        start += line.size() + 1;
    }
}

void CMyURLScanner::Flush() {
    rawExtractor_.Flush();
    lineExtractor_.Flush();
    decodedExtractor_.Flush();
}

void CMyURLScanner::OnUrl(std::string_view text) {
    text = text.substr(0, kMaxUrlLength);
    if (text.empty() || IsFull() || seen_.contains(text)) return;
    if (seen_.size() >= kMaxSeenLinks) seen_.clear();
    seen_.emplace(text);
    try {
        kwb::CNewUrlParser url(text);
        urlKeys_.insert(KeyOf(url, sdfHosts_));
        urls_.insert(std::move(url));
    } catch (const kwb::CUrlException&) {
        // Running text is full of things that only begin like a link.
    }
}

void CMyURLScanner::OnEmailDomain(std::string_view domain) {
    if (emailDomains_.size() < kMaxEmailDomains) emailDomains_.emplace(domain);
}

}  // namespace VORNSDK
