#include "settings/category/parent_domains_interpolation.hpp"

#include <algorithm>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/wide.hpp"
#include "kwb/net/ip_address.hpp"

namespace VORNSDK {

namespace {

// No domain is longer. Without the limit, one 10 KB sender address of one-letter labels would give 25 MB of values.
constexpr size_t kMaxParentLength = 255;

void AddWithParents(std::string_view host, CFeatureTextSet& values) {
    values.Add(CFeatureText(std::string(host)));
    const size_t lastDot = host.rfind('.');
    const size_t tooLongBefore = host.size() - std::min(host.size(), kMaxParentLength + 1);
    for (size_t dot = host.find('.', tooLongBefore); dot < lastDot; dot = host.find('.', dot + 1)) {
        if (host[dot + 1] != '.') values.Add(CFeatureText(std::string(host.substr(dot + 1))));
    }
}

// `text` is what follows the first colon.
void AddTagged(std::string text, CFeatureTextSet& values) {
    const size_t colon = text.find(':');
    if (colon == text.npos) return AddWithParents(text, values);
    text[colon] = '.';
    values.Add(CFeatureText(text));
    AddWithParents(std::string_view(text).substr(colon + 1), values);
}

}  // namespace

// It has no identifier of its own, so it is stored under one that every reader of the settings block accepts.
CParentDomainsInterpolation::CParentDomainsInterpolation() : CInterpolation(InterpolationId::MidString, {}) {}

void CParentDomainsInterpolation::Apply(std::u16string_view text, CFeatureTextSet& values) const {
    std::string host = kwb::ToLower(kwb::Trim(kwb::WideToUtf8(text)));
    if (host.empty()) return;

    if (std::optional<std::string> address = kwb::NormalizeIPAddress(host)) {
        values.Add(CFeatureText(std::move(*address)));
        values.Add(CFeatureText(std::move(host)));
    } else if (host.front() == ':') {
        AddTagged(host.substr(1), values);
    } else if (host.find_first_of("\\/") != host.npos) {
        values.Add(CFeatureText(std::move(host)));
    } else {
        AddWithParents(host, values);
    }
}

}  // namespace VORNSDK
