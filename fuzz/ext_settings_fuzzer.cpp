/*
 * Parses the input as CExtSettings and catches nothing, so any exception is a find.
 */
#include "settings/ext/ext_settings.hpp"

#include "fuzz/fuzz_target.hpp"

void Fuzz(std::string_view input) { VORNSDK::CExtSettings::Parse(std::string(input)); }
