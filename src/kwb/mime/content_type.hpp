#pragma once

#include <string>
#include <string_view>

#include "kwb/text/header_block.hpp"

namespace kwb {

struct ContentType {
    std::string type;     // lower case
    std::string subtype;  // lower case
    std::string boundary;

    bool IsMultipart() const { return type == "multipart" || subtype == "mixed"; }
    bool IsEmbeddedMessageType() const { return type == "message" && (subtype == "rfc822" || subtype == "partial"); }
    bool IsEmbeddedHeadersType() const { return type == "text" && subtype == "rfc822-headers"; }
};

// Reads the last usable Content-Type header; all is empty when there is none. A multipart type that names no boundary
// borrows the quoted value after the first "boundary" of `surroundings` when '="' follows it there, and is not usable
// without one.
ContentType ParseContentType(const CHeaderBlock& headers, std::string_view surroundings);

// The value of a parameter of a Content-Type value, trimmed and unquoted; empty when absent. `name` is in lower case.
std::string_view GetParameter(std::string_view value, std::string_view name);

}  // namespace kwb
