#include "stats/engine_mib.hpp"

#include "kwb/base/trace.hpp"
#include "stats/mib_groups.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

constexpr char kOwnRootOid[] = "1.3.6.1.4.1.32473.6";
constexpr char kBranchOfHostRoot[] = "1";
constexpr char kUptimeOid[] = "1.150";

const kwb::Clock::TimePoint kLibraryLoadTime = kwb::Clock::Now();

int64_t UptimeSeconds() { return kwb::Clock::Since(kLibraryLoadTime) / kwb::Seconds(1); }

Oid KnownOid(std::string_view text) { return OidFromText(text).value(); }

// Makes the binding for each kind of MibScalar::source.
struct Binder {
    const CStatsCollector& stats;

    template <class Counter>
    CPtr<CSnmpBindScalar> operator()(Counter CStatsCollector::*counter) const {
        return new CSnmpBindScalarConstMemberFunction(&(stats.*counter), &Counter::Value);
    }

    CPtr<CSnmpBindScalar> operator()(MibScalar::Sum sum) const {
        return new CSnmpBindScalarConstMemberFunction(&stats, sum);
    }
};

void AddGroup(const MibGroup& group, const CStatsCollector& stats, CSnmpRootNode& root, const Oid& branch) {
    for (const MibScalar& scalar : group.scalars) {
        root._AddNode(OidConcat(branch, KnownOid(scalar.oid)),
                      new CSnmpScalarNode(scalar.name, scalar.type, std::visit(Binder{stats}, scalar.source)));
    }
    if (group.tracedAs) kwb::KwbTrace("Created dravik::%s", group.tracedAs);
}

}  // namespace

EngineMib::EngineMib(const CStatsCollector& stats, EnabledServices enabledServices)
    : stats_(stats), enabledServices_(std::move(enabledServices)) {}

void EngineMib::SetHostRoot(CPtr<CSnmpRootNode> root) {
    const kwb::CSyncObjectGuard lock(buildLock_);
    hostRoot_ = std::move(root);
}

void EngineMib::AddMib() {
    const kwb::CSyncObjectGuard lock(buildLock_);
    if (hostRoot_ && state_ != State::OnHostRoot) {
        BuildOnHostRoot();
    } else if (state_ == State::NotBuilt) {
        BuildOnOwnRoot();
    }
}

// The uptime is the process's, so a host with a tree of its own is left to publish it.
void EngineMib::BuildOnOwnRoot() {
    const CPtr<CSnmpRootNode> root = new CSnmpRootNode(KnownOid(kOwnRootOid));
    root->_AddNode(KnownOid(kUptimeOid),
                   new CSnmpScalarNode("uptime", SnmpType::TimeTicks, new CSnmpBindScalarFunction(UptimeSeconds)));
    state_ = AddGroups(*root, {}) ? State::OnOwnRoot : State::NotBuilt;
    root_.Set(root);
}

void EngineMib::BuildOnHostRoot() {
    try {
        state_ = AddGroups(*hostRoot_, KnownOid(kBranchOfHostRoot)) ? State::OnHostRoot : State::NotBuilt;
        root_.Set(hostRoot_);
    } catch (const CSnmpExcep&) {
        // Kept, it would fail every service cycle at this step.
        hostRoot_.Reset();
        throw;
    }
}

bool EngineMib::AddGroups(CSnmpRootNode& root, const Oid& branch) const {
    AddGroup(GeneralMibGroup(), stats_, root, branch);
    try {
        const uint32_t enabled = enabledServices_();
        for (const MibGroup& group : ServiceMibGroups()) {
            if (group.services & enabled) AddGroup(group, stats_, root, branch);
        }
        return true;
    } catch (const CException& error) {
        kwb::KwbTrace("CStatsServer::AddMib() - Failed to initialize Dravik MIB: %d, %s", error.Code(), error.Text());
        return false;
    }
}

}  // namespace VORNSDK
