/*
 * Holds the known list files in their order of application, with a hash map from path to time
 * beside the ordered vector of paths. Add and Remove keep the two in step. Saving writes the paths
 * in that order, and loading adds them line by line, so the order survives a restart.
 */
#include "url/custom/ordered_file_list.hpp"

#include <optional>

#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/replacing_file.hpp"
#include "url/custom/line_reader.hpp"

namespace VORNSDK {
namespace {

using kwb::KwbTrace;

std::optional<OrderdFileList> ReadSavedIndex(kwb::CFile& file) try {
    OrderdFileList files;
    bool sound = true;
    ForEachLine(file, [&](std::string_view line) {
        const size_t colon = line.find(':');
        const int64_t time = kwb::ParseInt64(line);
        // The split is at the first colon, so a path may hold more of them: "1700:/lists/a:b"
        // gives time 1700 and path "/lists/a:b". One line without a colon or with time 0 spoils
        // the whole file, since `sound` does not become true again.
        sound = sound && colon != line.npos && time != OrderdFileList::kNotKnown;
        if (sound) files.Add(std::string(line.substr(colon + 1)), time);
    });
    if (!sound) return std::nullopt;
    return files;
} catch (const kwb::CFile::CException&) {
    return std::nullopt;
}

}  // namespace

void OrderdFileList::Add(const std::string& path, int64_t time) {
    // `second` is true for a new path alone. A known one gets the new time without a second place
    // in the order.
    if (times_.insert_or_assign(path, time).second) paths_.push_back(path);
}

void OrderdFileList::Remove(const std::string& path) {
    times_.erase(path);
    std::erase(paths_, path);
}

int64_t OrderdFileList::TimeOf(std::string_view path) const {
    const auto found = times_.find(path);
    return found == times_.end() ? kNotKnown : found->second;
}

bool SaveIndexFileLocaly(const OrderdFileList& files, const std::string& path) try {
    if (files.Paths().empty()) return false;
    std::string text;
    for (const std::string& file : files.Paths()) text += std::to_string(files.TimeOf(file)) + ':' + file + '\n';
    kwb::WriteWholeFile(path, text);
    return true;
} catch (const kwb::CFile::CException&) {
    KwbTrace(
        "[%s:%d] [CWebSecCustomManagedCache::SaveIndexFileLocaly()] Exception caught, cannot open file %s for writing",
        KWB_HERE, path.c_str());
    return false;
}

OrderdFileList LoadLocalySavedIndexFile(const std::string& path) try {
    kwb::CFile file(path, "r");
    std::optional<OrderdFileList> files = ReadSavedIndex(file);
    KwbTrace(
        "[%s:%d] [CWebSecCustomManagedCache::LoadLocalySavedIndexFile()] %s %s", KWB_HERE,
        files ? "Successfully loaded locally saved index file" : "Corrupted locally saved index file:", path.c_str());
    return std::move(files).value_or(OrderdFileList());
} catch (const kwb::CFile::CException&) {
    KwbTrace(
        "[%s:%d] [CWebSecCustomManagedCache::LoadLocalySavedIndexFile()] Failed to open locally saved index file: %s",
        KWB_HERE, path.c_str());
    return {};
}

}  // namespace VORNSDK
