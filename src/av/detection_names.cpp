/*
 * Translates the library's numbers for scan results, detection types and accuracies into names by
 * using each number as an index into a fixed table.
 */
#include "av/detection_names.hpp"

#include <span>

namespace VORNSDK {
namespace {

// The spelling is the Center's.
constexpr std::string_view kResultNames[] = {
    "Clean",        "NotScanned",  "Damaged", "Encrypted",     "UnsupportedType",    "MaximumArchiveDepth",
    "Found",        "Disinfected", "Deleted", "PendingDelete", "DisinfactionFailed", "DeleteFailed",
    "DeleteUnsafe", "Error",       "NoOpen",  "Quarantine",    "QuarantineFailed"};

// The position is the number, so an entry inserted or moved renames those after it. "Virus" stands
// at both 1 and 6, so a name does not always lead back to one number.
constexpr std::string_view kTypeNames[] = {
    "None",    "Virus",         "Adware",       "Application",     "Backdoor", "Bomb",  "Virus",      "Denial",
    "Dialer",  "Downloader",    "Exploit",      "Garbage",         "Joke",     "Macro", "MassMailer", "MisDisinfection",
    "NetWorm", "P2PWorm",       "Proxy",        "PasswordStealer", "Remote",   "Risk",  "Spyware",    "Tool",
    "Trojan",  "HiddenProcess", "InjectedCode", "Packer"};

constexpr std::string_view kAccuracyNames[] = {"None", "Exact", "Heuristic", "NewOrModified", "Low"};

std::string_view NameOf(int32_t number, std::span<const std::string_view> names) {
    // Both ends are checked before indexing: of the five accuracy names, 4 gives "Low", while 5
    // and -1 give the empty text. The views point to literals and stay valid throughout.
    return number >= 0 && static_cast<size_t>(number) < names.size() ? names[number] : "";
}

}  // namespace

std::string_view ScanResultName(int32_t result) { return NameOf(result, kResultNames); }
std::string_view DetectionTypeName(int32_t type) { return NameOf(type, kTypeNames); }
std::string_view DetectionAccuracyName(int32_t accuracy) { return NameOf(accuracy, kAccuracyNames); }

}  // namespace VORNSDK
