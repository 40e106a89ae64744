#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The two INI files of the update server. The hit file names the newest definitions, and their index file lists the
// archives that lead to them.
namespace VORNSDK {

inline constexpr char kHitFileName[] = "antivir-v2-hit.ini";

inline constexpr char kMainFileName[] = "antivir-v2.def";
inline constexpr char kSecondaryFileName[] = "zqengcon-v2.def";

inline std::string IndexFileName(const std::string& defId) { return "antivir-v2-z-" + defId + ".ini"; }
inline std::string FullArchiveName(const std::string& defId) { return "antivir-v2-z-" + defId + ".zip"; }

struct UpdateEntry {
    std::string version{};  // that an incremental archive applies to, or that the full one holds
    std::string fileName{};
    std::string sha256{};  // Only upper case matches.
    std::string size{};
};

struct UpdateIndex {
    UpdateEntry current{};  // The full archive. All empty when the index does not describe it.
    std::vector<UpdateEntry> increments{};
};

// The id of the newest definitions.
std::optional<std::string> ReadHitFile(std::string_view text);

// Reads the sections in the order of their names, up to the first malformed one.
UpdateIndex ProcessIncrementalIndexFile(std::string_view text);

}  // namespace VORNSDK
