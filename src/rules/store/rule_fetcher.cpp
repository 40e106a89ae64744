#include "rules/store/rule_fetcher.hpp"

#include <stdexcept>

#include "kwb/base/ascii.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_iterator.hpp"
#include "kwb/threads/cancellation.hpp"
#include "rules/scanner/compress.hpp"
#include "rules/scanner/data_file.hpp"
#include "rules/scanner/instance_settings.hpp"

namespace VORNSDK {
namespace {

constexpr char kUnsafeName[] = "invalid instance name";

// The reply's identifier need not be the listed one. Blanks after it would be lost when the index is read.
std::string IndexName(const std::string& key, std::string_view ruleDataId) {
    return key + std::string(kwb::Trim(ruleDataId));
}

bool ScannerFileLoads(const std::string& path) {
    return kwb::FileExists(path) && rules::ragel::CanLoadInstanceFile(path);
}

// One field of an entry, unescaped and trimmed as CEscapedTokenIterator::GetString gives it, of which no more is kept
// than a trace line shows: a name that long is refused anyway, and a key of megabytes costs no copy. A field cut short
// still ends in the last byte that is not blank, so that trimming it again cannot make it short enough for a name.
class BoundedField {
public:
    void Add(char byte) {
        const bool blank = kwb::IsBlank(byte);
        if (text_.empty() && blank) return;
        if (text_.size() <= kwb::kMaxFormattedLength) {
            text_ += byte;
        } else if (!blank) {
            text_.back() = byte;
        }
        if (!blank) kept_ = text_.size();
    }
    std::string Take() && {
        text_.resize(kept_);
        return std::move(text_);
    }

private:
    std::string text_;
    size_t kept_ = 0;  // up to the last byte that is not blank
};

struct KeyAndId {
    std::string key;
    std::string id;
};

// An entry is itself an escaped list, of the key and the identifier. Its two levels of escapes are resolved as it is
// walked, so that neither the entry nor the fields after these two are copied.
KeyAndId ReadEntry(std::string_view entry) {
    BoundedField fields[2];
    size_t field = 0;
    bool escaped = false;  // within the entry's own list
    for (size_t at = 0; at < entry.size() && field < std::size(fields); ++at) {
        char byte = entry[at];
        if (byte == '\\') {
            if (++at == entry.size()) break;
            byte = kwb::UnescapedByte(entry[at]);
        }
        if (escaped) {
            fields[field].Add(kwb::UnescapedByte(byte));
            escaped = false;
        } else if (byte == '\\') {
            escaped = true;
        } else if (byte == ',') {
            ++field;
        } else {
            fields[field].Add(byte);
        }
    }
    return {.key = std::move(fields[0]).Take(), .id = std::move(fields[1]).Take()};
}

}  // namespace

RuleFetcher::RuleFetcher(const FamilyTraits& traits, CSession& session, FetchMemory& memory)
    : traits_(traits), session_(session), memory_(memory), files_(traits, *session.GetSettings()) {}

RuleFetcher::Result RuleFetcher::Update(const HeldInstances& published) {
    if (session_.GetSettings()->Ext().rules.*traits_.mask == 0) return Result::Unchanged;
    const ListReply reply = GetRuleSetList();
    if (reply.busy) return Result::Busy;
    if (!reply.listing) return Result::Unchanged;
    ForgetUnlistedRefusals(*reply.listing);

    bool fetched = false;
    for (const auto& [name, key] : *reply.listing) {
        const auto known = published.find(name);
        if (known != published.end() && kwb::FileExists(files_.DataPath(name))) {
            held_.insert(*known);
        } else if (!memory_.refused.contains(name)) {
            Fetch(name, key);
            fetched = true;
        }
    }
    // The scanner drops an instance as soon as it is no longer listed. The others wait until something new comes.
    if (!fetched && !traits_.IsScanner()) return Result::Unchanged;
    files_.SyncIndexFile(held_);
    return fetched || held_.size() != published.size() ? Result::FilesChanged : Result::Unchanged;
}

RuleFetcher::ListReply RuleFetcher::GetRuleSetList() {
    const std::string reply = session_.GetRuleSetList(traits_.family);
    if (reply.empty()) return {};
    const std::string status = kwb::FindHeaderValue(reply, "status", kwb::BlockStart::AtFirstLine).value_or("ok");
    if (status == "ok") {
        return {.listing = ParseKeys(kwb::FindHeaderValue(reply, "keys", kwb::BlockStart::AtFirstLine).value_or(""))};
    }
    if (status == "busy") {
        kwb::KwbTrace("%s::GetRuleSetList() - Center status is busy", traits_.logClass);
        return {.busy = true};
    }
    kwb::KwbTrace("%s::GetRuleSetList() - Unknown center status %s", traits_.logClass, status.c_str());
    return {};
}

// Entries are split one at a time, and of each only the key and the identifier are taken, so that a list of millions
// of empty entries, of empty fields in one entry, or one long entry, costs no string for each, nor a copy of the
// entry. Nor a trace line for each: past the first few, refused entries are only counted.
std::optional<RuleFetcher::Listing> RuleFetcher::ParseKeys(std::string_view keys) {
    Listing listing;
    size_t refused = 0;
    size_t leftOut = 0;
    for (kwb::CEscapedTokenIterator entry(keys); !entry.AtEnd(); ++entry) {
        const auto [key, id] = ReadEntry(entry.Raw());
        if (const std::string name = IndexName(key, id); !IsSafeIndexName(name)) {
            if (++refused <= kMaxTracedRefusedEntries) TraceFailure(key, kUnsafeName);
        } else if (listing.size() < kMaxListedRuleSets || listing.contains(name)) {
            listing.insert_or_assign(name, key);
        } else {
            ++leftOut;
        }
    }
    TraceUntracedRefusals(refused);
    TellHostOfWhatWasLeftOut(refused, leftOut);
    return listing;
}

// Once for a list, and again only when it changes, since the Center sends it at every synchronisation.
void RuleFetcher::TellHostOfWhatWasLeftOut(size_t refused, size_t leftOut) {
    if (refused > 0 && refused != memory_.refusedEntries) {
        TellHost(kwb::FormatString("%s::GetRuleSetList() - %zu entries of the list with an %s were left out",
                                   traits_.logClass, refused, kUnsafeName));
    }
    memory_.refusedEntries = refused;
    if (leftOut > 0 && !memory_.listCut) {
        TellHost(
            kwb::FormatString("%s::GetRuleSetList() - The Center lists more than %zu rule sets: %zu entries after "
                              "them were left out",
                              traits_.logClass, kMaxListedRuleSets, leftOut));
    }
    memory_.listCut = leftOut > 0;
}

void RuleFetcher::TellHost(std::string line) {
    kwb::KwbTrace("%s", line.c_str());
    memory_.notices.push_back({.line = std::move(line)});
}

// A set that the Center lists again after it was withdrawn is fetched again.
void RuleFetcher::ForgetUnlistedRefusals(const Listing& listing) {
    std::erase_if(memory_.refused, [&](const std::string& name) { return !listing.contains(name); });
}

void RuleFetcher::Fetch(const std::string& name, const std::string& key) {
    if (traits_.IsScanner()) return FetchScannerInstance(name, key);
    kwb::KwbTrace("%s::DownloadRuleInstance() - Instance %s", traits_.logClass, files_.GetDataFileName(name).c_str());
    if (!DownLoadRuleInstance(name, key)) TraceFailure(key, "");
}

bool RuleFetcher::DownLoadRuleInstance(const std::string& listedName, const std::string& key) {
    const RuleInstanceReply reply = RequestInstance(key);
    if (reply.data.empty()) return RefuseReply("Table size is 0");
    if (reply.headers.empty()) return RefuseReply("Headers are empty");
    const kwb::CHeaderIterator dataId =
        kwb::CHeaderIterator(reply.headers, kwb::BlockStart::AtFirstLine).Find("RuleDataID");
    if (dataId.AtEnd()) return RefuseReply("RuleDataID not found");
    const kwb::CHeaderIterator scanMode = dataId.Find("ScanMode");
    if (scanMode.AtEnd()) return RefuseReply("ScanMode not found");

    const std::string name = IndexName(key, dataId.GetValue());
    const int32_t mode = kwb::ParseInt32(scanMode.GetValue());
    if (!IsSafeIndexName(name)) return RefuseForItsName(listedName);
    switch (WriteDataFile(name, mode, reply.data)) {
        case RuleFiles::Written::Yes:
            held_[name] = mode;
            return true;
        case RuleFiles::Written::Damaged:
            return false;
        case RuleFiles::Written::TooLarge:
            RefuseForItsSize(listedName);
            return false;
    }
    return false;
}

// The Center would send the same again, so the set is not fetched again while it lists it.
void RuleFetcher::RefuseForItsSize(const std::string& listedName) {
    memory_.refused.insert(listedName);
    TellHost(
        kwb::FormatString("%s::DownLoadRuleInstance() - Instance %s expands to more than %zu bytes: the instance "
                          "is refused",
                          traits_.logClass, listedName.c_str(), kMaxRuleDataSize));
}

// The Center would send the same identifier again, and it would never become a file. The identifier is not repeated:
// it may hold control characters, which have no place in the host's log.
bool RuleFetcher::RefuseForItsName(const std::string& listedName) {
    memory_.refused.insert(listedName);
    TellHost(
        kwb::FormatString("%s::DownLoadRuleInstance() - Instance %s came with an identifier that makes no safe "
                          "file name: the instance is refused",
                          traits_.logClass, listedName.c_str()));
    return false;
}

RuleFiles::Written RuleFetcher::WriteDataFile(const std::string& name, int32_t scanMode, std::string_view gzip) const
    try {
    return files_.WriteRecords(name, scanMode, gzip);
} catch (const kwb::CFile::CException& error) {
    kwb::KwbTrace("%s::DownLoadRuleInstance() - %s for file %s  err=%d", traits_.logClass, error.what(),
                  files_.DataPath(name).c_str(), error.Error());
    throw;
}

void RuleFetcher::FetchScannerInstance(const std::string& name, const std::string& key) try {
    // Another process may have fetched it.
    if (ScannerFileLoads(files_.DataPath(name))) {
        held_.try_emplace(name);
        return;
    }
    const RuleInstanceReply reply = RequestInstance(key);
    if (reply.data.empty()) return TraceFailure(key, "empty rule body");
    const rules::ragel::RuleHeaders headers = rules::ragel::ReadRuleHeaders(reply.headers);
    const std::string writtenName = IndexName(key, headers.ruleDataId);
    if (!IsSafeIndexName(writtenName)) {
        RefuseForItsName(name);
        return;
    }
    rules::ragel::WriteRuleDataFile(files_.DataPath(writtenName), headers, reply.data);
    held_.try_emplace(writtenName);
} catch (const rules::ragel::TablesTooLarge&) {
    RefuseForItsSize(name);
} catch (const std::exception& error) {
    TraceFailure(key, error.what());
}

RuleInstanceReply RuleFetcher::RequestInstance(const std::string& key) {
    kwb::CancellationPoint();
    return session_.GetRuleInstance(traits_.family, key);
}

bool RuleFetcher::RefuseReply(const char* reason) const {
    kwb::KwbTrace("%s::DownLoadRuleInstance() - %s", traits_.logClass, reason);
    return false;
}

void RuleFetcher::TraceFailure(const std::string& key, const char* reason) const {
    if (traits_.IsScanner()) {
        kwb::KwbTrace("loading rule instance %s failed: %s", key.c_str(), reason);
    } else {
        RefuseReply("Failed");
    }
}

void RuleFetcher::TraceUntracedRefusals(size_t refused) const {
    if (refused <= kMaxTracedRefusedEntries) return;
    kwb::KwbTrace("%s::GetRuleSetList() - %zu more entries with an %s were left out", traits_.logClass,
                  refused - kMaxTracedRefusedEntries, kUnsafeName);
}

}  // namespace VORNSDK
