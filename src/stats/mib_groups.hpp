#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "core/stats_collector.hpp"
#include "vornsdk/mib.hpp"

// What the engine publishes. Monitoring tools rely on these OIDs, names and types, also where a type is not the obvious
// one; docs/monitoring.md lists them.
namespace VORNSDK {

struct MibScalar {
    using Sum = uint32_t (CStatsCollector::*)() const;

    const char* oid;  // below the engine's branch
    const char* name;
    std::variant<StatCounter CStatsCollector::*, StatGauge CStatsCollector::*, Sum> source;
    SnmpType type = SnmpType::Counter;
};

struct MibGroup {
    uint32_t services;  // ZSDKService bits, any of which brings the group in
    std::span<const MibScalar> scalars;
    const char* tracedAs = nullptr;
};

// Always there.
MibGroup GeneralMibGroup();

std::span<const MibGroup> ServiceMibGroups();

}  // namespace VORNSDK
