/*
 * Builds settings from a configuration around the input, and aborts if the proxy password shows up
 * in the client information.
 */
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_target.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "settings/settings.hpp"
#include "vornsdk/exceptions.hpp"

void Fuzz(std::string_view input) {
    // The first of two equal keys wins, so the input cannot have files written elsewhere.
    const std::string folders = "TempDir=" + kwb::GetTempPathString() + ";ZipTempDir=;ImageTempDir=;";
    constexpr std::string_view kSecret = "c0rrect-h0rse";
    // Such an input could put the text there by itself, which would look like a leaked password.
    if (kwb::Contains(input, kSecret)) return;
    try {
        // The password comes last, so an input that names ProxyPassword itself replaces the
        // secret.
        const auto settings = VORNSDK::CSettings::Create(folders + "ServerAddress=h;" + std::string(input) +
                                                         ";ProxyPassword=" + std::string(kSecret));
        if (kwb::Contains(settings->Config().clientInformation, kSecret)) std::abort();
        settings->GetRulesDescriptionRefreshInterval();
    } catch (const VORNSDK::CGeneralError&) {
    }
}
