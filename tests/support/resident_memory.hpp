#pragma once

namespace test {

// What the process holds in memory, in MiB, as /proc/self/status gives it.
double ResidentMegabytes();
// The most that it has held since the last ResetResidentPeak.
double PeakResidentMegabytes();

// Gives back what malloc keeps of freed memory, and makes the present figure the peak.
void ResetResidentPeak();

}  // namespace test
