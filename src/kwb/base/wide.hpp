#pragma once

#include <string>
#include <string_view>

// Conversions between bytes and 16-bit text. They validate nothing and never fail. Their results go into values that
// the Center compares, so a stricter converter is no substitute.
namespace kwb {

std::u16string Latin1ToWide(std::string_view bytes);

// A unit above 255 becomes 255.
std::string WideToNarrowClamped(std::u16string_view wide);

// Keeps the low 16 bits of each character and the low 7 bits of a stray byte; drops a sequence that the end cuts off.
std::u16string Utf8ToWide(std::string_view bytes);

// Encodes each unit by itself, surrogates too.
std::string WideToUtf8(std::u16string_view wide);

}  // namespace kwb
