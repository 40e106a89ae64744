#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "center/session.hpp"
#include "kwb/base/host_notices.hpp"
#include "rules/store/rule_files.hpp"

namespace VORNSDK {

// What the synchronisations of one rule engine remember from one to the next.
struct FetchMemory {
    // Sets refused for what their rules would take, by index name. None is fetched again while the Center lists it.
    std::set<std::string> refused;
    // The last list named more sets than are kept, and the host was told.
    bool listCut = false;
    // Entries of the last list whose name was refused, of which the host was told.
    size_t refusedEntries = 0;
    // What the host is to hear, once the synchronisation's locks are released.
    std::vector<kwb::HostNotice> notices;
};

// Brings one rule engine's files in step with the Center. The caller holds the synchronisation lock.
class RuleFetcher {
public:
    enum class Result { Busy, Unchanged, FilesChanged };

    // The most rule sets that one list of the Center may name, each with its own request. Of a longer list the first
    // sets that it names are kept, and the host hears of the others once, not at every synchronisation.
    static constexpr size_t kMaxListedRuleSets = 4096;
    // Entries of one list whose name is refused that are traced one by one; one more line counts the others.
    static constexpr size_t kMaxTracedRefusedEntries = 10;

    // `memory` outlives the fetcher, and is kept from one synchronisation to the next.
    RuleFetcher(const FamilyTraits& traits, CSession& session, FetchMemory& memory);

    // Fetches what the Center lists and `published` lacks, but for the sets that memory refuses. An instance that
    // fails is left out until the next time. Failures of the connection and of the disk are thrown.
    Result Update(const HeldInstances& published);

    // Instance keys by index name.
    using Listing = std::map<std::string, std::string>;
    struct ListReply {
        bool busy = false;
        std::optional<Listing> listing{};  // none when the Center did not say what it has
    };

    // Asks the Center which sets it has.
    ListReply GetRuleSetList();

private:
    std::optional<Listing> ParseKeys(std::string_view keys);
    void ForgetUnlistedRefusals(const Listing& listing);

    // Each adds the instance to `held_`, under the name of its data file.
    void Fetch(const std::string& name, const std::string& key);
    bool DownLoadRuleInstance(const std::string& listedName, const std::string& key);
    void RefuseForItsSize(const std::string& listedName);
    // False.
    bool RefuseForItsName(const std::string& listedName);
    void FetchScannerInstance(const std::string& name, const std::string& key);
    // A file that cannot be written ends the synchronisation; the trace says which file and why.
    RuleFiles::Written WriteDataFile(const std::string& name, int32_t scanMode, std::string_view gzip) const;

    RuleInstanceReply RequestInstance(const std::string& key);
    // Always false.
    bool RefuseReply(const char* reason) const;
    void TraceFailure(const std::string& key, const char* reason) const;
    void TraceUntracedRefusals(size_t refused) const;
    void TellHostOfWhatWasLeftOut(size_t refused, size_t leftOut);
    void TellHost(std::string line);

    const FamilyTraits& traits_;
    CSession& session_;
    FetchMemory& memory_;
    const RuleFiles files_;
    HeldInstances held_;
};

}  // namespace VORNSDK
