#pragma once

#include <cstdint>
#include <functional>

#include "core/stats_collector.hpp"
#include "kwb/base/atomic_ref.hpp"
#include "kwb/threads/mutex.hpp"
#include "vornsdk/mib.hpp"

namespace VORNSDK {

// Gives the ZSDKService bits of the services that run. It may take long, and may throw a CException.
using EnabledServices = std::function<uint32_t()>;

// The tree of one engine's counters: under a root of its own, or in branch 1 of the host's. Thread-safe.
class EngineMib {
public:
    EngineMib(const CStatsCollector& stats, EnabledServices enabledServices);

    // Takes effect with the next AddMib, unless the counters are under a host's root already.
    void SetHostRoot(CPtr<CSnmpRootNode> root);

    // Builds the tree with the services enabled now, unless it is built. When those cannot be told, it gets only the
    // general group and counts as not built. A host's root with a leaf in the way is dropped, with a CSnmpExcep.
    void AddMib();

    // Empty until the first AddMib has ended.
    CPtr<CSnmpRootNode> Root() const { return root_.Get(); }

private:
    enum class State { NotBuilt, OnOwnRoot, OnHostRoot };

    void BuildOnOwnRoot();
    void BuildOnHostRoot();
    bool AddGroups(CSnmpRootNode& root, const Oid& branch) const;

    const CStatsCollector& stats_;
    const EnabledServices enabledServices_;
    kwb::CAtomicRef<CSnmpRootNode> root_;

    kwb::KWBMutex buildLock_;
    CPtr<CSnmpRootNode> hostRoot_;
    State state_ = State::NotBuilt;
};

}  // namespace VORNSDK
