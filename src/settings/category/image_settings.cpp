#include "settings/category/image_settings.hpp"

#include <utility>

namespace VORNSDK {

namespace {

constexpr uint32_t kAlwaysHashed = ~0U;
constexpr int kVariantKindOffset = 4;

// An image value has no use for a length, so the field carries these bits.
enum OriginBits : uint32_t { kImageFlag = 1, kOtherImageMode = 2, kText = 4, kNotText = 8 };

uint32_t BitsOf(const FingerprintOrigin& origin) {
    uint32_t bits = 0;
    if (origin.imageFlag) bits |= kImageFlag;
    if (origin.imageMode != 1) bits |= kOtherImageMode;
    if (origin.variant && origin.variantMode == 1) bits |= kText;
    if (origin.variant && origin.variantMode == 2) bits |= kNotText;
    return bits;
}

}  // namespace

CImageSettings::CImageSettings() : CCategorySettings(FeatureKind::Image, kAlwaysHashed) {}

void CImageSettings::AddImageValues(const FingerprintOrigin& origin, std::span<const std::string> fingerprints,
                                    CFeatureTextSet& values) {
    const int kind = origin.listKind + (origin.variant ? kVariantKindOffset : 0);
    for (std::string text : fingerprints) {
        if (!text.empty()) text[0] = static_cast<char>('0' + kind);
        if (text.size() > 1) text[1] = static_cast<char>('0' + origin.index);
        values.Add(CFeatureText::Prehashed(std::move(text), BitsOf(origin)));
    }
}

}  // namespace VORNSDK
