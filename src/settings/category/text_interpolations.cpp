#include "settings/category/text_interpolations.hpp"

#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/wide.hpp"
#include "wire/primitives.hpp"
#include "wire/reqio_exception.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

namespace {

std::u16string LowerAndTrim(std::u16string_view text) {
    constexpr std::u16string_view kBlanks = u" \t";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == text.npos) return {};
    std::u16string prepared(text.substr(first, text.find_last_not_of(kBlanks) + 1 - first));
    for (char16_t& c : prepared) {
        if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
    }
    return prepared;
}

bool IsSeparator(char16_t c, const PieceRule& rule) {
    return c <= 0xFF && kwb::Contains(rule.separators, static_cast<char>(c));
}

bool IsLongEnough(std::u16string_view text, const PieceRule& rule) {
    return !text.empty() && std::ssize(text) >= rule.minLength;
}

// A separator is paid for together with the character after it, so the piece can be one unit too long. The Center
// cuts its own values the same way.
std::u16string TakeUnits(std::u16string_view text, const PieceRule& rule) {
    std::u16string piece;
    int64_t units = 0;
    bool afterSeparator = true;
    for (const char16_t c : text) {
        if (units >= rule.count) break;
        const bool separator = IsSeparator(c, rule);
        if (!separator) {
            units += afterSeparator && !piece.empty() ? 2 : 1;
            piece += c;
        } else if (!afterSeparator) {
            piece += static_cast<uint8_t>(rule.separators.front());
        }
        afterSeparator = separator;
    }
    return piece;
}

size_t FindTailStart(std::u16string_view text, const PieceRule& rule) {
    size_t start = text.size();
    bool beforeSeparator = true;
    for (int32_t units = 0; start > 0 && units < rule.count;) {
        const bool separator = IsSeparator(text[--start], rule);
        if (!separator || !beforeSeparator) ++units;
        beforeSeparator = separator;
    }
    return start;
}

void AddPiece(std::u16string_view text, const PieceRule& rule, CFeatureTextSet& values) {
    std::string piece = kwb::WideToUtf8(TakeUnits(text, rule));
    if (std::ssize(piece) > rule.minLength) values.Add(CFeatureText(std::move(piece)));
}

template <class Interpolation>
std::unique_ptr<const CInterpolation> ReadWithParams(QVStream& stream) {
    return std::make_unique<Interpolation>(ReadList16(stream, ReadString16));
}

}  // namespace

CBasicInterpolation::CBasicInterpolation(Params params) : CInterpolation(InterpolationId::Basic, std::move(params)) {}

void CBasicInterpolation::Apply(std::u16string_view text, CFeatureTextSet& values) const {
    const std::string utf8 = kwb::WideToUtf8(text);
    // The Center compares the untrimmed length.
    values.Add(CFeatureText(kwb::ToLower(kwb::Trim(utf8)), static_cast<uint32_t>(utf8.size())));
}

CMidStringInterpolation::CMidStringInterpolation(Params params)
    : CInterpolation(InterpolationId::MidString, std::move(params)),
      start_(NumberParam(0)),
      rule_{.count = NumberParam(1), .minLength = NumberParam(2), .separators = std::string(TextParam(3))} {}

void CMidStringInterpolation::Apply(std::u16string_view text, CFeatureTextSet& values) const {
    const std::u16string prepared = LowerAndTrim(text);
    if (start_ < 0 || start_ >= std::ssize(prepared) || !IsLongEnough(prepared, rule_)) return;
    AddPiece(std::u16string_view(prepared).substr(static_cast<size_t>(start_)), rule_, values);
}

CRightStringInterpolation::CRightStringInterpolation(Params params)
    : CInterpolation(InterpolationId::RightString, std::move(params)),
      rule_{.count = NumberParam(0), .minLength = NumberParam(1), .separators = std::string(TextParam(2))} {}

void CRightStringInterpolation::Apply(std::u16string_view text, CFeatureTextSet& values) const {
    const std::u16string prepared = LowerAndTrim(text);
    if (rule_.count <= 0 || !IsLongEnough(prepared, rule_)) return;
    AddPiece(std::u16string_view(prepared).substr(FindTailStart(prepared, rule_)), rule_, values);
}

std::unique_ptr<const CInterpolation> ReadInterpolation(QVStream& stream) {
    switch (static_cast<InterpolationId>(ReadNetByte(stream))) {
        case InterpolationId::Basic:
            return ReadWithParams<CBasicInterpolation>(stream);
        case InterpolationId::MidString:
            return ReadWithParams<CMidStringInterpolation>(stream);
        case InterpolationId::RightString:
            return ReadWithParams<CRightStringInterpolation>(stream);
    }
    throw reqio_exception(reqio_exception::kMalformed, "Failed to allocate interpolation, nID=0");
}

}  // namespace VORNSDK
