/*
 * Attaches the detections of a virus scan to a message's result and writes them into its reference
 * id. SetAVResults stores the list, adds the count and, where the settings ask for it, the names,
 * and then rewrites the flags item.
 */
#include "av/detection_names.hpp"
#include "message/model/class_result.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMaxVirusNamesLength = 60;

// Joins "type.name" pairs with ';' and cuts the text at 60 characters, so the last name may be
// incomplete.
std::string VirusNames(const CAVDetectionResultList& detections) {
    std::string names;
    for (const auto& detection : detections) {
        if (names.size() >= kMaxVirusNamesLength) break;
        if (!names.empty()) names += ';';
        names.append(DetectionTypeName(detection->GetDetectionType()))
            .append(".")
            .append(detection->GetDetectionName());
    }
    return names.substr(0, kMaxVirusNamesLength);
}

bool HasItem(const kwb::CEscapedTokenList& refId, std::string_view name) {
    for (const auto& item : refId) {
        if (item.GetNameValue().name == name) return true;
    }
    return false;
}

// The flags move to the end. A reference id without them gets none.
void RefreshFlags(kwb::CEscapedTokenList& refId, uint32_t flags) {
    kwb::CEscapedTokenIterator stale;
    for (const auto& item : refId) {
        if (item.GetString().starts_with("fgs=")) stale = item;
    }
    if (stale.AtEnd()) return;

    std::string others;
    for (const auto& item : refId) {
        if (item != stale) others.append(item.Raw()) += ',';
    }
    refId = kwb::CEscapedTokenList(others + "fgs=" + std::to_string(flags));
}

}  // namespace

void CClass::SetAVResults(kwb::CRefCount<CAVDetectionResultList> detections, const CSettings& settings) {
    avResults = std::move(detections);
    // The "AV" item doubles as the mark that detections are noted: a second call replaces the list
    // but adds no items. With AV enabled the pointer must hold a list, since it is dereferenced
    // here.
    if (settings.IsAVEnabled() && avResults->GetCount() > 0 && !HasItem(refId, "AV")) {
        refId.AddNameInt("AV", avResults->GetCount());
        if (settings.AddsAVNamesToRefId()) refId.AddNameValue("vn", VirusNames(*avResults));
    }
    RefreshFlags(refId, GetFlags());
}

}  // namespace VORNSDK
