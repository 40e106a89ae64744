#include "url/custom/list_index.hpp"

#include <algorithm>
#include <map>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "kwb/net/url_parser.hpp"
#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {
namespace {

using kwb::KwbTrace;
using ListFiles = std::vector<ListFileReference>;

constexpr int32_t kSnapshotNumber = 0;
constexpr int32_t kWrongName = -1;

std::optional<kwb::CNewUrlParser> ParseUrl(std::string_view url, const char* function) try {
    return kwb::CNewUrlParser(url);
} catch (const kwb::CUrlException& error) {
    KwbTrace(
        "[%s:%d] [CWebSecCustomCache::%s()] Exception thrown while parsing the following custom category urlist URL: "
        "%s, error: %s",
        KWB_HERE, function, kwb::MaskUrlPasswords(url).c_str(), kwb::MaskUrlPasswords(error.message).c_str());
    return std::nullopt;
}

std::string AfterLastSlash(std::string_view text) { return std::string(text.substr(text.rfind('/') + 1)); }

bool IsFullUrl(std::string_view line) {
    const std::string_view first = line.substr(0, line.find('/'));
    return first == "http:" || first == "https:" || (kwb::Contains(first, '.') && first.size() < line.size());
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name == kSavedIndexName) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '\\' || kwb::IsControl(c); });
}

std::optional<ListFileReference> GetUrlistFileUrlAndName(std::string_view line, std::string_view baseUrl) {
    ListFileReference file;
    if (!IsFullUrl(line)) {
        file = {.url = std::string(baseUrl).append(line), .name = AfterLastSlash(line)};
    } else if (const auto url = ParseUrl(line, "GetUrlistFileUrlAndName")) {
        file = {.url = url->GetRawUrl(), .name = AfterLastSlash(url->GetRawPath())};
    } else {
        return std::nullopt;
    }
    if (IsSafeFileName(file.name)) return file;

    KwbTrace("[%s:%d] [CWebSecCustomCache::GetUrlistFileUrlAndName()] Illegal file name [%s]", KWB_HERE,
             file.name.c_str());
    return std::nullopt;
}

// Names have the form <any>_SNAPSHOT_<any> or <any>_DELTA_<any>_<number>.
int32_t GetSequenceNumber(std::string_view name) {
    const std::vector<std::string> parts = kwb::SplitEscapedString(name, '_');
    if (parts.size() < 3) return kWrongName;
    if (kwb::EqualsNoCase(parts[1], "SNAPSHOT")) return kSnapshotNumber;
    if (!kwb::EqualsNoCase(parts[1], "DELTA") || parts.size() < 4 || !kwb::IsSignedInteger(parts[3])) return kWrongName;
    const int32_t number = kwb::ParseInt32(parts[3]);
    return number > 0 ? number : kWrongName;
}

// Puts the snapshots first, as they come, and the deltas behind them by their numbers.
class DeltaOrder {
public:
    bool Add(const ListFileReference& file);
    std::optional<ListFiles> Finish() &&;

private:
    ListFiles ordered_;
    std::map<int32_t, ListFileReference> deltas_;
};

bool DeltaOrder::Add(const ListFileReference& file) {
    const int32_t number = GetSequenceNumber(file.name);
    if (number == kWrongName) {
        KwbTrace("[%s:%d] [CWebSecCustomManagedCache::ProcessIndexFileLineDeltaMode()] Wrong file name format [%s]",
                 KWB_HERE, file.name.c_str());
        return false;
    }
    if (number == kSnapshotNumber) {
        ordered_.push_back(file);
        return true;
    }

    const auto [held, isNew] = deltas_.try_emplace(number, file);
    held->second.isDelta = true;
    if (!isNew) {
        KwbTrace(
            "[%s:%d] [CWebSecCustomManagedCache::ProcessIndexFileLineDeltaMode()] Two delta files has the same "
            "sequence number: [%s] and [%s]",
            KWB_HERE, kwb::MaskUrlPasswords(held->second.url).c_str(), kwb::MaskUrlPasswords(file.url).c_str());
    }
    return isNew;
}

std::optional<ListFiles> DeltaOrder::Finish() && {
    int32_t expected = 0;
    for (auto& [number, file] : deltas_) {
        if (number != ++expected) {
            KwbTrace(
                "[%s:%d] [CWebSecCustomManagedCache::ProcessContentDeltaMode()] The sequence of the delta files is not "
                "continuous, file with sequence number %d not found.",
                KWB_HERE, expected);
            return std::nullopt;
        }
        ordered_.push_back(std::move(file));
    }
    return std::move(ordered_);
}

}  // namespace

std::string GetUrlWithoutFileFromUrl(std::string_view url) {
    const auto parsed = ParseUrl(url, "GetUrlWithoutFileFromUrl");
    return parsed ? parsed->GetRawUrl().substr(0, parsed->GetRawUrl().rfind('/') + 1) : "";
}

std::optional<ListFiles> ParseListIndex(std::span<const std::string> lines, std::string_view baseUrl,
                                        UrlFilesMode mode) {
    ListFiles files;
    for (const std::string& line : lines) {
        std::optional<ListFileReference> file = GetUrlistFileUrlAndName(line, baseUrl);
        if (!file) return std::nullopt;
        files.push_back(std::move(*file));
    }
    if (mode == UrlFilesMode::Snapshot) return files;

    DeltaOrder order;
    for (const ListFileReference& file : files) {
        if (!order.Add(file)) return std::nullopt;
    }
    return std::move(order).Finish();
}

}  // namespace VORNSDK
