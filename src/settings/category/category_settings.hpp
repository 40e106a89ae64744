#pragma once

#include <cstdint>
#include <string_view>

#include "settings/category/feature_kind.hpp"
#include "settings/category/feature_text.hpp"
#include "settings/category/interpolation.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// How the texts of one feature kind become lookup values, and how those travel. Read and Write handle the kind's
// share of the settings block; until it is read, no text gives any value.
class CCategorySettings : public IReadableObject, public IWriteableObject {
public:
    // Bit (kind - 1) of `hashMask` makes the values travel hashed.
    CCategorySettings(FeatureKind kind, uint32_t hashMask);

    void Read(QVStream& stream) override;
    void Write(QVStream& stream) const override;

    FeatureKind GetKind() const { return kind_; }

    // Rids a UTF-8 text of control characters and look-alike dots and blanks, then interpolates it.
    void AddValue(std::string_view text, CFeatureTextSet& values) const;
    void Interpolate(std::u16string_view text, CFeatureTextSet& values) const;

    // The kind, the count and the values, for a request. Values beyond the first 65535 stay behind.
    void WriteValues(QVStream& stream, const CFeatureTextSet& values) const;

protected:
    virtual bool HasRoom(const CFeatureTextSet&) const { return true; }
    void SetOnlyInterpolation(std::unique_ptr<const CInterpolation> interpolation);

private:
    FeatureKind kind_;
    bool hashed_;
    CInterpolations interpolations_;
};

// Whatever interpolations the Center names, a host gives itself and its parent domains.
class CDomainSettings : public CCategorySettings {
public:
    using CCategorySettings::CCategorySettings;

    void Read(QVStream& stream) override;
};

class CURLSettings final : public CDomainSettings {
public:
    explicit CURLSettings(uint32_t hashMask);

    void Read(QVStream& stream) override;
    void Write(QVStream& stream) const override;

    // A set this full takes no further URL. The last URL taken may leave it fuller.
    uint16_t MaxValues() const { return maxValues_; }

private:
    bool HasRoom(const CFeatureTextSet& values) const override { return values.size() < maxValues_; }

    uint16_t maxValues_ = 0;
};

}  // namespace VORNSDK
