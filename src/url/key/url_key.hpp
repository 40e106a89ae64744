#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Keys are the texts under which categories are stored: "host[:port][/path]".
namespace VORNSDK {

struct KeyVariant {
    std::string_view host;
    std::string_view path;
    int32_t port;
};

// Only port 80 is left out.
std::string FormatKey(const KeyVariant& variant);
// The same in `key`, which keeps its memory for the next one.
void FormatKeyInto(std::string& key, const KeyVariant& variant);

// From the first slash on.
std::string_view GetKeyPath(std::string_view key);
// The labels in front of the registrable domain, given how many the public suffix has.
std::string_view GetKeySubDomain(std::string_view key, int32_t suffixLabels);
int32_t GetKeyPort(std::string_view key);

}  // namespace VORNSDK
