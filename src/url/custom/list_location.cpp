#include "url/custom/list_location.hpp"

#include "kwb/base/trace.hpp"
#include "kwb/http/http_file_access.hpp"
#include "kwb/http/local_file_access.hpp"
#include "kwb/net/url_masking.hpp"

namespace VORNSDK {
namespace {

constexpr std::string_view kFilePrefix = "file://";

OpenedLocation LocalFile(std::string_view path) { return {kwb::MakeRef<kwb::CLocalFileAccess>(std::string(path))}; }

OpenedLocation HttpFile(std::string_view url, const Configuration& config) {
    return {kwb::MakeRef<kwb::CHttpFileAccess>(kwb::CHttpFileAccess::Location{
        .url = std::string(url), .spillFolder = config.folders.temp, .proxy = config.connection.proxy})};
}

OpenedLocation IllegalUri(std::string_view location) {
    kwb::KwbTrace("[%s:%d] [CWebSecCustomManagedCache::CreateFileAccess()] Cannot parse local custom categories URI %s",
                  KWB_HERE, kwb::MaskUrlPasswords(location).c_str());
    return {.error = kwb::FormatString("Illegal URI [%.*s]", KWB_SV(location))};
}

OpenedLocation CreateFileAccess(std::string_view location, const Configuration& config) {
    if (location.starts_with('/')) return LocalFile(location);

    const std::string_view scheme = location.substr(0, location.find(':'));
    if (scheme == location) return IllegalUri(location);
    if (scheme == "http") return HttpFile(location, config);
    if (scheme == "file")
        return location.size() < kFilePrefix.size() ? IllegalUri(location)
                                                    : LocalFile(location.substr(kFilePrefix.size()));

    kwb::KwbTrace(
        "[%s:%d] [CWebSecCustomManagedCache::CreateFileAccess()] unsupported protocol scheme [%.*s] in URI [%s]",
        KWB_HERE, KWB_SV(scheme), kwb::MaskUrlPasswords(location).c_str());
    return {.error = kwb::FormatString("Unsupported protocol scheme [%.*s] in URI [%.*s]", KWB_SV(scheme),
                                       KWB_SV(location))};
}

}  // namespace

OpenedLocation OpenLocation(std::string_view location, const CSettings& settings) {
    OpenedLocation opened = CreateFileAccess(location, settings.Config());
    if (opened.file && !opened.file->Open()) opened.file = nullptr;
    return opened;
}

}  // namespace VORNSDK
