#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace VORNSDK {

// The first public address in a header value, in its canonical form. Dotted quads anywhere in the text come before
// addresses of any other notation, which count only in brackets or parentheses.
std::optional<std::string> FindIP(std::string_view text);

}  // namespace VORNSDK
