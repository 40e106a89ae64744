#pragma once

#include <string>
#include <string_view>

// The steps of CNewUrlParser that rewrite one part of a URL.
namespace kwb {

// Resolves the escapes of printable characters, up to three levels deep, and puts the other escapes in upper case.
void UnescapeUrl(std::string& url);

// `rawPath` is empty or begins with a slash or a backslash.
void AppendNormalizedPath(std::string& url, std::string_view rawPath);

void AppendNormalizedQuery(std::string& url, std::string_view rawQuery);

constexpr bool IsUrlSlash(char c) { return c == '/' || c == '\\'; }

// Neither a blank nor a control character, and ASCII.
constexpr bool IsUrlPrintable(int c) { return c > ' ' && c <= '~'; }

}  // namespace kwb
