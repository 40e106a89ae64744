#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwb {

// The outcome of a conversion that has something to offer even when it fails.
struct ConvertedText {
    std::u16string text;
    bool ok = false;
};

// Converts from one character set. Converters hold no state, so any thread may use any of them.
class CConvertCharset {
public:
    using Facet = std::optional<std::u16string> (*)(std::string_view bytes);

    constexpr CConvertCharset(Facet facet) : facet_(facet) {}
    constexpr CConvertCharset(const char* iconvName) : iconvName_(iconvName) {}

    // Both give nothing when the bytes are not valid in the character set.
    std::optional<std::u16string> ToWide(std::string_view bytes) const;
    std::optional<std::string> ToUtf8(std::string_view bytes) const;

private:
    Facet facet_ = nullptr;
    const char* iconvName_ = nullptr;
};

// The converter registered under exactly this name, ignoring case; null when there is none.
const CConvertCharset* FindCharset(std::string_view name);

// Fails with an empty text for an unknown name, and with the bytes read as Latin-1 when they are not valid.
ConvertedText ConvertCharsetToWide(std::string_view charset, std::string_view bytes);

}  // namespace kwb
