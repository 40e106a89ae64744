/*
 * Builds the settings that image tests run under, and turns an image's fingerprint values into
 * plain strings that tests can compare and print.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/image_info.hpp"
#include "settings/settings.hpp"

namespace test {

// Further keys follow the address as "key=value" pairs parted by semicolons, while centerLines are
// header lines ending in CRLF.
inline VORNSDK::CPtr<VORNSDK::CSettings> ImageSettings(std::string_view centerLines, std::string_view keys = {}) {
    const auto configured = VORNSDK::CSettings::Create("ServerAddress=center.invalid;" + std::string(keys));
    return configured->WithExtSettings(VORNSDK::CExtSettings::Parse(std::string(centerLines)));
}

// Each as "<text> <bits>".
inline std::vector<std::string> ImageValues(const VORNSDK::CImageInfo& image) {
    VORNSDK::CFeatureTextSet values;
    image.AddImageValues(values);
    std::vector<std::string> texts;
    for (const auto& value : values) texts.push_back(value.GetHash() + " " + std::to_string(value.GetLength()));
    return texts;
}

}  // namespace test
