/*
 * Keeps the header block of a response and answers questions about it. ParseHeaders must come
 * first: it stores the lines and reads the status from the first one, while the header getters
 * search the stored lines on each call.
 */
#include "kwb/http/http_response.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"

namespace kwb::http {

void KWBHttpResponse::ParseHeaders(std::string_view block) {
    headers_.SetText(block);
    ParseStatusLine(block.substr(0, block.find_first_of("\r\n")));
}

bool KWBHttpResponse::IsKeepAlive() const { return SaysKeepAlive("Connection"); }

bool KWBHttpResponse::IsProxyKeepAlive() const { return SaysKeepAlive("Proxy-Connection"); }

// Empty only when the header is absent; a value that is present is returned as ParseInt32 reads
// it.
std::optional<int32_t> KWBHttpResponse::GetContentLength() const {
    const std::optional<std::string> value = headers_.GetValue("Content-Length");
    return value ? std::optional(ParseInt32(*value)) : std::nullopt;
}

bool KWBHttpResponse::HasConflictingContentLengths() const {
    const std::vector<std::string> values = headers_.GetValues("Content-Length");
    // Compares trimmed text, not numbers: "5" and " 5 " agree, "5" and "05" do not. Without such a
    // header the predicate never runs, so front() is not called on an empty vector.
    return std::any_of(values.begin(), values.end(),
                       [&](const std::string& value) { return Trim(value) != Trim(values.front()); });
}

bool KWBHttpResponse::HasTransferEncoding() const { return headers_.GetValue("Transfer-Encoding").has_value(); }

std::string KWBHttpResponse::GetLastModified() const { return headers_.GetValue("Last-Modified").value_or(""); }

void KWBHttpResponse::ParseStatusLine(std::string_view line) {
    // Reset first, so that a line that cannot be read leaves code 0 and no reason instead of those
    // of an earlier block.
    statusCode_ = 0;
    reason_.clear();

    const size_t protocolEnd = line.find_first_of(" \t");
    if (protocolEnd == std::string_view::npos) return;
    // "HTTP/1.0 404 Not Found" leaves "404 Not Found" here, which gives code 404 and reason "Not
    // Found". The protocol name itself is not checked.
    const std::string_view rest = TrimLeft(line.substr(protocolEnd));
    // Also turns away a signed number such as "-1".
    if (rest.empty() || !IsDigit(rest.front())) return;
    const Scanned<int32_t> code = ScanInt32(rest);
    if (code.overflowed) return;

    statusCode_ = code.value;
    reason_ = TrimLeft(rest.substr(code.length));
}

bool KWBHttpResponse::SaysKeepAlive(std::string_view header) const {
    const std::optional<std::string> value = headers_.GetValue(header);
    // Looks for the words anywhere and in any case, so "keep-alive, Upgrade" counts too. A missing
    // header means no, as is usual for HTTP/1.0.
    return value && FindNoCase(*value, "Keep-Alive") != std::string_view::npos;
}

}  // namespace kwb::http
