#include "settings/category/settings_block.hpp"

#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/base/wide.hpp"
#include "wire/protocol_stream.hpp"
#include "wire/reqio_exception.hpp"

using namespace VORNSDK;

namespace {

constexpr size_t kMaxFeatureLength = 256;

void RequireStableWhenStored(const CSettingsBlock& block) {
    CProtocolStream stored;
    block.Write(stored);
    const std::string first(stored.Unread());
    CSettingsBlock loaded(0);
    loaded.Read(stored);
    loaded.Write(stored);
    if (stored.Unread() != first) std::abort();
}

void Apply(const CSettingsBlock& block, std::string_view text) {
    CFeatureTextSet values;
    for (const FeatureKind kind : {FeatureKind::Url, FeatureKind::Domain, FeatureKind::Subject}) {
        block.ForKind(kind).AddValue(text, values);
    }
    const std::u16string wide = kwb::Utf8ToWide(text);
    const std::string samples[] = {std::string(text)};
    block.subjectBody.ComposeValues(wide, samples, values);
    block.subjectPrefixes.Match(wide);
}

}  // namespace

// A settings block, then a feature text for it.
void Fuzz(std::string_view input) {
    CProtocolStream stream{std::string(input)};
    CSettingsBlock block(0);
    try {
        block.Read(stream);
    } catch (const reqio_exception&) {
        return;
    }
    RequireStableWhenStored(block);
    Apply(block, stream.Unread().substr(0, kMaxFeatureLength));
}
