#pragma once

#include "settings/category/interpolation.hpp"

// The interpolations that the Center can name. All lower-case ASCII letters and trim blanks and tabs first.
namespace VORNSDK {

// The whole text, even when nothing is left of it. The value's length is that before trimming.
class CBasicInterpolation final : public CInterpolation {
public:
    explicit CBasicInterpolation(Params params);

    void Apply(std::u16string_view text, CFeatureTextSet& values) const override;
};

// A piece of the text, measured in units: each character is one, and so is each run of separators, which shrinks to
// the first separator of the set.
struct PieceRule {
    int32_t count = 0;
    int32_t minLength = 0;  // The text must have this many characters, and the piece more bytes than this.
    std::string separators;
};

// Parameters: start, count, minimal length, separators.
class CMidStringInterpolation final : public CInterpolation {
public:
    explicit CMidStringInterpolation(Params params);

    void Apply(std::u16string_view text, CFeatureTextSet& values) const override;

private:
    int32_t start_;
    PieceRule rule_;
};

// The end of the text. Parameters: count, minimal length, separators.
class CRightStringInterpolation final : public CInterpolation {
public:
    explicit CRightStringInterpolation(Params params);

    void Apply(std::u16string_view text, CFeatureTextSet& values) const override;

private:
    PieceRule rule_;
};

// One entry of an interpolation list. Raises reqio_exception kMalformed for an unknown identifier.
std::unique_ptr<const CInterpolation> ReadInterpolation(QVStream& stream);

}  // namespace VORNSDK
