#pragma once

namespace VORNSDK {

class CClass;
class CStatsCollector;

// Counts a result as the host will see it.
void CountClassification(const CClass& result, CStatsCollector& stats);

}  // namespace VORNSDK
