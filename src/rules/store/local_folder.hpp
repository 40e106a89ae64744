#pragma once

#include <string>
#include <vector>

// The folder of the administrator's rule files.
namespace VORNSDK {

inline constexpr char kSystemWideRulesFile[] = "SWCustomRules.txt";
inline constexpr char kCustomRulesFile[] = "CustomRules.txt";
inline constexpr size_t kNamedRuleFileCount = 2;

// In the order in which they are read: the two named files, whether they exist or not, then every other entry
// except a download of those two that is still being written.
std::vector<std::string> ListLocalRuleFiles(const std::string& folder);

// Changes whenever one of the files comes, goes or is edited. Times would miss two edits within one tick of the clock.
std::string DigestOfFiles(const std::vector<std::string>& paths);

}  // namespace VORNSDK
