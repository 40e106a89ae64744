#include "url/custom/local_lists.hpp"

#include <algorithm>

#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "url/custom/line_reader.hpp"
#include "url/custom/list_location.hpp"

namespace VORNSDK {
namespace {

using kwb::FormatString;
using kwb::KwbTrace;

// Empty, with the failure noted in `result`, when it cannot be opened.
kwb::CRefCount<kwb::IFileAccess> OpenForLoading(std::string_view location, const char* role, const CSettings& settings,
                                                LocalListsResult& result) {
    const OpenedLocation opened = OpenLocation(location, settings);
    if (opened.file) {
        result.newestTime = std::max(result.newestTime, opened.file->GetModifiedTime());
    } else {
        KwbTrace("[%s:%d] [CWebSecCustomManagedCache::LoadLocalCache()] Cannot access %s %s.", KWB_HERE, role,
                 kwb::MaskUrlPasswords(location).c_str());
        result.error = FormatString("Cannot access %s [%.*s]. %s", role, KWB_SV(location), opened.error.c_str());
        result.allOpened = false;
    }
    return opened.file;
}

// A notice of its own beside that of the list cut at its bound.
void TellOfExpressionsTooLarge(const ListEditor& editor, std::string_view location, kwb::HostNotices* refusals) {
    if (editor.ExpressionsTooLarge() == 0) return;
    const std::string line = FormatString(
        "[%s:%d] [CWebSecCustomManagedCache::LoadLocalCache()] Local custom categories URL file %s holds %zu "
        "expressions that compile to more than %zu bytes: they are refused",
        KWB_HERE, kwb::MaskUrlPasswords(location).c_str(), editor.ExpressionsTooLarge(), kwb::CPCRE::kMaxCompiledSize);
    refusals ? refusals->Report("expressions too large in " + std::string(location), line)
             : KwbTrace("%s", line.c_str());
}

void LoadList(ListEditor& editor, std::string_view location, const CSettings& settings, LocalListsResult& result,
              kwb::HostNotices* refusals) {
    const auto list = OpenForLoading(location, "one of local custom categories URL files", settings, result);
    if (!list) return;
    editor.StartList();
    try {
        ForEachLine(*list, [&](std::string_view line) {
            const std::optional<std::string> error = editor.ProcessUrlLine(line);
            if (!error) return;
            KwbTrace("[%s:%d] [CWebSecCustomCache::LoadLocalCache()] Error processing line [%s] in file [%s]. %s",
                     KWB_HERE, kwb::MaskUrlPasswords(line).c_str(), kwb::MaskUrlPasswords(location).c_str(),
                     kwb::MaskUrlPasswords(*error).c_str());
            result.error = FormatString("In file [%.*s]. %s ", KWB_SV(location), error->c_str());
        });
    } catch (const ListTooLarge& refusal) {
        TellOfExpressionsTooLarge(editor, location, refusals);
        const std::string masked = kwb::MaskUrlPasswords(location);
        const std::string line = FormatString(
            "[%s:%d] [CWebSecCustomManagedCache::LoadLocalCache()] Local custom categories URL file %s is read no "
            "further: %s",
            KWB_HERE, masked.c_str(), refusal.what());
        refusals ? refusals->Report(location, line) : KwbTrace("%s", line.c_str());
        result.error = FormatString("Local custom categories URL file [%s] is read no further: %s", masked.c_str(),
                                    refusal.what());
        return;
    }
    TellOfExpressionsTooLarge(editor, location, refusals);
}

}  // namespace

LocalListsResult LoadLocalCache(ListEditor& editor, std::string_view indexLocation, const CSettings& settings,
                                kwb::HostNotices* refusals) {
    KwbTrace("[%s:%d] [CWebSecCustomManagedCache::LoadLocalCache()] Loading local custom categories.", KWB_HERE);
    LocalListsResult result;
    if (const auto index = OpenForLoading(indexLocation, "local custom categories index file", settings, result)) {
        ForEachLine(*index, [&](std::string_view location) {
            if (result.allOpened) LoadList(editor, location, settings, result, refusals);
        });
    }
    if (result.allOpened) {
        KwbTrace(
            "[%s:%d] [CWebSecCustomManagedCache::LoadLocalCache()] Successfully loaded local custom categories. "
            "Index file: [%s]",
            KWB_HERE, kwb::MaskUrlPasswords(indexLocation).c_str());
    }
    return result;
}

bool IsLocalCCChanged(int64_t& time, std::string_view indexLocation, const CSettings& settings) {
    const auto open = [&](std::string_view location, const char* role) {
        const kwb::CRefCount<kwb::IFileAccess> file = OpenLocation(location, settings).file;
        if (!file) {
            KwbTrace("[%s:%d] [CWebSecCustomCache::IsLocalCCChanged()] Cannot open %s [%s].", KWB_HERE, role,
                     kwb::MaskUrlPasswords(location).c_str());
        }
        return file;
    };
    const auto index = open(indexLocation, "Local Custom Categories index file");
    if (!index) return false;

    int64_t newest = std::max(time, index->GetModifiedTime());
    ForEachLine(*index, [&](std::string_view location) {
        if (const auto list = open(location, "of Local Custom Categories URL files"))
            newest = std::max(newest, list->GetModifiedTime());
    });
    if (newest <= time) return false;
    time = newest;
    return true;
}

}  // namespace VORNSDK
