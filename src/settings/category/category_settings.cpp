#include "settings/category/category_settings.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "kwb/base/wide.hpp"
#include "settings/category/parent_domains_interpolation.hpp"
#include "settings/category/text_interpolations.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

namespace {

constexpr char16_t kIdeographicFullStop = 0x3002;
constexpr char16_t kFullStopLowByte = 0x0002;  // What is left of that one after a careless narrowing.
constexpr char16_t kNoBreakSpace = 0x00A0;

// A fixed test, because iswprint would make the values depend on the host's locale.
constexpr bool IsPrintable(char16_t c) { return c >= 0x20 && (c < 0x7F || c > 0x9F); }

void Clean(std::u16string& text) {
    size_t kept = 0;
    for (char16_t c : text) {
        if (c == kIdeographicFullStop || c == kFullStopLowByte) c = u'.';
        if (c == kNoBreakSpace) c = u' ';
        if (IsPrintable(c)) text[kept++] = c;
    }
    text.resize(kept);
}

void WriteHashedValue(QVStream& stream, const CFeatureText& value) {
    const uint32_t length = std::min<uint32_t>(value.GetLength(), std::numeric_limits<uint16_t>::max());
    WriteHashedString(stream, value.GetHash(), static_cast<uint16_t>(length));
}

void WriteOpenValue(QVStream& stream, const CFeatureText& value) { WriteOpenString(stream, value.GetText()); }

}  // namespace

CCategorySettings::CCategorySettings(FeatureKind kind, uint32_t hashMask)
    : kind_(kind), hashed_((hashMask >> (static_cast<int>(kind) - 1) & 1) != 0) {}

void CCategorySettings::Read(QVStream& stream) { interpolations_ = ReadList16(stream, ReadInterpolation); }

void CCategorySettings::Write(QVStream& stream) const {
    WriteList16(stream, interpolations_, [](QVStream& out, const auto& interpolation) { interpolation->Write(out); });
}

void CCategorySettings::AddValue(std::string_view text, CFeatureTextSet& values) const {
    if (interpolations_.empty() || !HasRoom(values)) return;
    std::u16string wide = kwb::Utf8ToWide(text);
    Clean(wide);
    Interpolate(wide, values);
}

void CCategorySettings::Interpolate(std::u16string_view text, CFeatureTextSet& values) const {
    if (text.empty()) return;
    for (const auto& interpolation : interpolations_) {
        if (!HasRoom(values)) return;
        interpolation->Apply(text, values);
    }
}

void CCategorySettings::WriteValues(QVStream& stream, const CFeatureTextSet& values) const {
    WriteNetByte(stream, static_cast<uint8_t>(kind_));
    WriteList16(stream, values, hashed_ ? WriteHashedValue : WriteOpenValue);
}

void CCategorySettings::SetOnlyInterpolation(std::unique_ptr<const CInterpolation> interpolation) {
    interpolations_.clear();
    interpolations_.push_back(std::move(interpolation));
}

void CDomainSettings::Read(QVStream& stream) {
    CCategorySettings::Read(stream);
    SetOnlyInterpolation(std::make_unique<CParentDomainsInterpolation>());
}

CURLSettings::CURLSettings(uint32_t hashMask) : CDomainSettings(FeatureKind::Url, hashMask) {}

void CURLSettings::Read(QVStream& stream) {
    CDomainSettings::Read(stream);
    maxValues_ = ReadNetUInt16(stream);
}

void CURLSettings::Write(QVStream& stream) const {
    CDomainSettings::Write(stream);
    WriteNetUInt16(stream, maxValues_);
}

}  // namespace VORNSDK
