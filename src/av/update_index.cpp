#include "av/update_index.hpp"

#include "av/update_trace.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/ini_file.hpp"

namespace VORNSDK {
namespace {

constexpr char kCurrent[] = "Current";

// A section is named "<prefix>.<version>", and each of its keys begins with that name.
bool AddSection(UpdateIndex& index, const kwb::CIniFile::CSection& section) {
    const std::string name = section.GetName();
    const std::vector<std::string> nameParts = kwb::SplitEscapedString(name, '.');
    const auto fileName = section.GetValue(name + ".name");
    const auto sha256 = section.GetValue(name + ".SHA256");
    const auto size = section.GetValue(name + ".size");
    if (nameParts.size() != 2 || !fileName || !sha256 || !size) return false;
    AV_UPDATE_TRACE("ProcessIncrementalIndexFile()] found file %s, sha256=%s, size=%s.", fileName->c_str(),
                    sha256->c_str(), size->c_str());

    UpdateEntry entry{.version = nameParts[1], .fileName = *fileName, .sha256 = *sha256, .size = *size};
    if (entry.version != kCurrent) {
        index.increments.push_back(std::move(entry));
        return true;
    }
    const auto defId = section.GetValue(name + ".defId");
    if (!defId) return false;
    entry.version = *defId;
    index.current = std::move(entry);
    AV_UPDATE_TRACE("ProcessIncrementalIndexFile()] 'Current' section data: found file %s, sha256=%s, size=%s.",
                    fileName->c_str(), sha256->c_str(), size->c_str());
    return true;
}

}  // namespace

std::optional<std::string> ReadHitFile(std::string_view text) {
    kwb::CIniFile ini;
    ini.LoadFromString(text);
    const std::optional<kwb::CIniFile::CSection> section = ini.GetSection(kCurrent);
    if (!section) {
        AV_UPDATE_TRACE("ProcessContent()] Failed to read 'Current' section from downloaded Quenta AV ini file");
        return std::nullopt;
    }
    // An empty id would pass for the version of an engine that has no definitions at all.
    const std::string defId = section->GetValue("defId").value_or("");
    if (defId.empty()) {
        AV_UPDATE_TRACE("ProcessContent()] Failed to read defId value from main downloaded Quenta AV ini file");
        return std::nullopt;
    }
    AV_UPDATE_TRACE("ProcessContent()] 'Current' section has the following data: defId[%s]", defId.c_str());
    return defId;
}

UpdateIndex ProcessIncrementalIndexFile(std::string_view text) {
    kwb::CIniFile ini;
    ini.LoadFromString(text);
    UpdateIndex index;
    for (const kwb::CIniFile::CSection section : ini.Sections()) {
        if (!AddSection(index, section)) return index;
    }
    AV_UPDATE_TRACE("ProcessIncrementalIndexFile()] AV index file parsed successfully.");
    return index;
}

}  // namespace VORNSDK
