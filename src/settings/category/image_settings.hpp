#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "settings/category/category_settings.hpp"

namespace VORNSDK {

// Where a list of image fingerprints came from. All of it is folded into the values.
struct FingerprintOrigin {
    uint8_t listKind = 0;      // 1 moments, 2 text lines, 3 stretches.
    uint8_t index = 0;         // Of the entry: the stretch's ID, else 1.
    bool variant = false;      // Made by the bilateral pipeline.
    uint32_t variantMode = 0;  // 1 text, 2 not text, 0 not tested.
    uint32_t imageMode = 1;    // The mode and the flag of the image record.
    bool imageFlag = false;
};

// Images have no share in the settings block, and their values always travel as hashes.
class CImageSettings final : public CCategorySettings {
public:
    CImageSettings();

    void Read(QVStream&) override {}
    void Write(QVStream&) const override {}

    static void AddImageValues(const FingerprintOrigin& origin, std::span<const std::string> fingerprints,
                               CFeatureTextSet& values);
};

}  // namespace VORNSDK
