#include "fuzz/fuzz_target.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/base/time_value.hpp"
#include "kwb/io/path.hpp"
#include "kwb/text/ini_file.hpp"

// The small readers of what servers send: index files, dates, base64 and entry names.
void Fuzz(std::string_view input) {
    kwb::CIniFile().LoadFromString(input);
    if (const auto seconds = kwb::ParseHttpDate(input)) kwb::FormatHttpDate(*seconds);
    kwb::kStandardBase64.Decode(input);
    kwb::GetFileNameFromPath(input);
}
