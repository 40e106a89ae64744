#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "url/key/websec_url_parser.hpp"

// A URL, and behind its first line feed more rules for the list of suffixes.
void Fuzz(std::string_view input) {
    using namespace VORNSDK;
    const std::string_view text = input.substr(0, input.find('\n'));
    const CEffectiveTldService suffixes("com\nco.uk\n*.xx\n!a.xx\n" + std::string(input.substr(text.size())));
    GetKeyPort(text);
    GetKeySubDomain(text, static_cast<int32_t>(input.size() % 5) - 1);
    try {
        const CWebSecUrlParser url(text, suffixes);
        url.Dump();
        url.IsLocalAddress();
        if (url.BuildKeyVariant({0, 0}).host != url.GetFld()) std::abort();
        if (!url.GetNormalizedUrl().starts_with(FormatKey(url.BuildKeyVariant({KeyDepth::kAll, 2})))) std::abort();
    } catch (const kwb::CUrlException&) {
    }
}
