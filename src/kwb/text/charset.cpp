/*
 * Finds a converter by charset name and turns bytes into UTF-16 or UTF-8 with it. A constant table
 * pairs converters with comma-separated names, and Registry splits those lists into a map whose
 * entries point back into the table. A converter runs its facet function if it has one, and
 * otherwise goes through iconv. ConvertCharsetToWide joins the lookup and the conversion, and
 * falls back to Latin-1 when a known charset's conversion fails.
 */
#include "kwb/text/charset.hpp"

#include <map>

#include "kwb/base/ascii.hpp"
#include "kwb/base/singleton.hpp"
#include "kwb/base/wide.hpp"
#include "kwb/text/charset_facets.hpp"
#include "kwb/text/iconv_facet.hpp"

namespace kwb {
namespace {

// One row of the table. A converter may stand in several rows, as IBM037 and facets::Latin1 do, so
// a converter does not lead back to a single list of names.
struct Registration {
    CConvertCharset converter;
    std::string_view names;  // separated by commas
};

// Some names lead to a neighbouring character set: "koi8-r" to code page 1251, "GBK" to GB 2312, "Windows-1254" to
// ISO 8859-9. Subject signatures are computed from the results, so they stay as they are.
constexpr Registration kRegistrations[] = {
    {facets::Latin1,
     "8859_1,iso8859-1,iso-8859-1,us,us-ascii,latin1,ISO_646.irv:1991,iso_8859-1,iso_8859-1:1987,iso-ir-6,ISO646-US,"
     "iso-ir-100,IBM367,ibm819,ANSI_X3.4-1968,ANSI_X3.4-1986,ascii,cp367,cp819"},
    {"ISO-8859-2", "8859_2,iso8859-2,iso-8859-2,csISOLatin2,iso-ir-101,iso_8859-2,iso_8859-2:1987,l2,latin2"},
    {"ISO-8859-3", "8859_3,iso8859-3,iso-8859-3,l3,latin3"},
    {"ISO-8859-4",
     "8859_4,iso8859-4,iso-8859-4,csISOLatin4,iso-ir-110,iso-ir-111,ISO_8859-4,ISO_8859-4:1988,l4,latin4"},
    {"ISO-8859-5", "8859_5,iso8859-5,iso-8859-5,csISOLatinCyrillic,cyrillic,iso-ir-144,ISO_8859-5,ISO_8859-5:1988"},
    {"ISO-8859-6",
     "8859_6,iso8859-6,iso-8859-6,arabic,csISOLatinArabic,ECMA-114,iso-ir-127,ISO_8859-6,ISO_8859-6:1987,ASMO-708"},
    {"ISO-8859-7",
     "8859_7,iso8859-7,iso-8859-7,csISOLatinGreek,ECMA-118,ELOT_928,greek,greek8,iso-ir-126,ISO_8859-7,"
     "ISO_8859-7:1987"},
    {"ISO-8859-8",
     "8859_8,hebrew,iso8859-8,iso-8859-8,csISOLatinHebrew,ISO-8859-8 Visual,iso-ir-138,ISO_8859-8,"
     "ISO_8859-8:1988,visual"},
    {"ISO-8859-9",
     "8859_9,iso8859-9,iso-8859-9,csISOLatin5,iso-ir-148,ISO_8859-9,ISO_8859-9:1989,l5,latin5,Windows-1254"},
    {"ISO-8859-10", "8859_10,iso8859-10,iso-8859-10,l6,latin6"},
    {"ISO-8859-13", "8859_13,iso8859-13,iso-8859-13"},
    {"ISO-8859-14", "8859_14,iso8859-14,iso-8859-14"},
    {"ISO-8859-15", "8859_15,iso8859-15,iso-8859-15"},
    {"ISO-8859-16", "8859_16,iso8859-16,iso-8859-16"},
    {"BALTIC", "baltic"},
    {"BIG5", "big5,csbig5,x-x-big5"},
    {"IBM037", "windows-037,cp037,ibm037,csIBM037"},
    {"CP424", "windows-424,cp424"},
    {"CP437", "windows-437,cp437"},
    {"CP500", "windows-500,cp500"},
    {"CP737", "windows-737,cp737"},
    {"CP775", "windows-775,cp775"},
    {"CP850", "windows-850,cp850"},
    {"CP852", "windows-852,cp852,ibm852"},
    {"CP855", "windows-855,cp855"},
    {"CP856", "windows-856,cp856"},
    {"CP857", "windows-857,cp857"},
    {"CP860", "windows-860,cp860"},
    {"CP861", "windows-861,cp861"},
    {"CP862", "windows-862,cp862"},
    {"CP863", "windows-863,cp863"},
    {"CP864", "windows-864,cp864"},
    {"CP865", "windows-865,cp865"},
    {"CP866", "windows-866,cp866,ibm866"},
    {"CP869", "windows-869,cp869"},
    {"CP874", "windows-874,cp874,iso-8859-11"},
    {"CP875", "windows-875,cp875"},
    {"CP932", "windows-932,cp932"},
    {"CP936", "windows-936,cp936"},
    {"CP949", "windows-949,cp949"},
    {"CP950", "windows-950,cp950"},
    {facets::Cp1006, "windows-1006,cp1006"},
    {"CP1026", "windows-1026,cp1026"},
    {"CP1250", "windows-1250,cp1250,x-cp1250"},
    {"CP1251", "koi8-ru,koi,koi8-r,windows-1251,cp1251,x-cp1251,csKOI8R"},
    {"CP1252", "windows-1252,cp1252,csISOLatin1,l1,x-ansi"},
    {"CP1253", "windows-1253,cp1253"},
    {"CP1254", "cp1254"},
    {facets::Cp1255, "windows-1255,cp1255,logical"},
    {"CP1256", "windows-1256,cp1256"},
    {"CP1257", "windows-1257,cp1257"},
    {facets::Cp1258, "windows-1258,cp1258"},
    {"IBM037", "ebcdic"},
    {"EUC-JP", "x-euc,euc-jp,euc,csEUCPkdFmtJapanese,x-euc-jp,Extended_UNIX_Code_Packed_Format_for_Japanese"},
    {facets::LenientUtf8, "utf-8,utf8,unicode-1-1-utf-8,unicode-2-0-utf-8,x-unicode-2-0-utf-8"},
    {"UTF-8", "utf8_utf16"},
    {facets::Euc0208, "euc_0208"},
    {facets::Gb12345, "gb12345"},
    {"GB2312", "gb2312,chinese,CN-GB,csGB2312,csISO58GB231280,GB_2312-80,GBK,iso-ir-58"},
    {"MAC-IS", "iceland"},
    {facets::Jis0201, "jis0201"},
    {facets::Jis0208, "jis_0208"},
    {"EUC-KR",
     "KSC_5601,ks_c_5601-1989,ks_c_5601-1987,ks_c_5601,ksc5601,csEUCKR,csKSC56011987,iso-ir-149,korean,euc-kr"},
    {facets::Latin1, "one_one"},
    {"MACINTOSH", "roman"},
    {facets::Iso2022Jp, "jis,xjis,_iso-2022-jp$ESC,csISO2022JP,iso-2022-jp"},
    {facets::kShiftJis, "shift-jis,shift_jis,sjis,csShiftJIS,csWindows31J,ms_Kanji,x-ms-cp932,x-sjis"},
    {facets::ShiftJis0208, "sjis_0208"},
    {facets::MacTurkish, "turkish"},
    {"UTF-16BE", "utf16"},
};

// Keys are views into the string literals of kRegistrations and values point at its converters.
// Both last as long as the program, so the map owns neither.
struct Registry {
    Registry() {
        for (const Registration& registration : kRegistrations) {
            for (std::string_view rest = registration.names; !rest.empty();) {
                const std::string_view name = rest.substr(0, rest.find(','));
                // emplace keeps an entry that is already there, so of two names that compare equal
                // the earlier one in the table wins. The order of the rows therefore matters if a
                // name is ever repeated.
                converters.emplace(name, &registration.converter);
                // Drops the name and its comma. The last name has no comma, and removing more than
                // is left would be undefined, hence the minimum. With "windows-437,cp437", the
                // first round removes 11 + 1 characters and leaves 5; the second removes min(5, 6)
                // = 5, which ends the loop.
                rest.remove_prefix(std::min(rest.size(), name.size() + 1));
            }
        }
    }

    std::map<std::string_view, const CConvertCharset*, LessNoCase> converters;
};

}  // namespace

std::optional<std::u16string> CConvertCharset::ToWide(std::string_view bytes) const {
    return facet_ ? facet_(bytes) : IconvToWide(iconvName_, bytes);
}

std::optional<std::string> CConvertCharset::ToUtf8(std::string_view bytes) const {
    // Copied as they are, without the way through UTF-16, so this branch never gives nullopt and
    // malformed sequences stay in the result. The row for "utf8_utf16" has another converter and
    // does take the long way.
    if (facet_ == facets::LenientUtf8) return std::string(bytes);
    const auto wide = ToWide(bytes);
    if (!wide) return std::nullopt;
    return WideToUtf8(*wide);
}

// The name must match a listed one whole, since blanks or quotes around it are not stripped. The
// result points into the constant table, so the caller must not delete it and may keep it.
const CConvertCharset* FindCharset(std::string_view name) {
    const auto& converters = KWBSingleton<Registry>::Instance().converters;
    const auto found = converters.find(name);
    return found == converters.end() ? nullptr : found->second;
}

// An unknown name gives a default ConvertedText, and the bytes are not looked at.
ConvertedText ConvertCharsetToWide(std::string_view charset, std::string_view bytes) {
    const CConvertCharset* converter = FindCharset(charset);
    if (!converter) return {};
    auto wide = converter->ToWide(bytes);
    // The whole input is read afresh as Latin-1, so the text never mixes two charsets. The false
    // ok is what tells this result from a real conversion.
    if (!wide) return {.text = Latin1ToWide(bytes), .ok = false};
    return {.text = std::move(*wide), .ok = true};
}

}  // namespace kwb
