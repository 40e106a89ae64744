#include "kwb/mime/encoded_words.hpp"

#include "fuzz/fuzz_target.hpp"

void Fuzz(std::string_view input) {
    kwb::DecodeHeaderText(input);

    // One character set of each kind, since mutation seldom hits on a name.
    constexpr const char* kCharsets[] = {"utf-8",  "utf16",   "cp1258",  "big5",     "euc-jp",    "jis",
                                         "cp1006", "gb12345", "jis0201", "jis_0208", "sjis_0208", "utf8_utf16"};
    kwb::ConvertCharsetToWide(kCharsets[input.size() % std::size(kCharsets)], input);
}
