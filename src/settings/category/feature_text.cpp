#include "settings/category/feature_text.hpp"

#include <algorithm>
#include <utility>

#include "kwb/base/digest.hpp"

namespace VORNSDK {

CFeatureText::CFeatureText(std::string text) : CFeatureText(std::move(text), 0) {
    length_ = static_cast<uint32_t>(text_.size());
}

// Nearly every value is looked up by its hash. Computing it here keeps a value immutable, and safe to share.
CFeatureText::CFeatureText(std::string text, uint32_t length)
    : text_(std::move(text)), hash_(kwb::MD5Base64OfText(text_)), length_(length) {}

CFeatureText CFeatureText::Prehashed(std::string text, uint32_t length) {
    CFeatureText value;
    value.hash_ = text;
    value.text_ = std::move(text);
    value.length_ = length;
    return value;
}

bool CFeatureTextSet::Add(CFeatureText value) {
    const size_t key = std::hash<std::string>()(value.GetHash()) + value.GetLength();
    const auto [first, last] = positionsByHash_.equal_range(key);
    if (std::any_of(first, last, [&](const auto& entry) { return values_[entry.second] == value; })) return false;

    values_.push_back(std::move(value));
    positionsByHash_.emplace(key, values_.size() - 1);
    return true;
}

}  // namespace VORNSDK
