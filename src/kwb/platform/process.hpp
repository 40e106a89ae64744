#pragma once

#include <cstdint>
#include <string>

namespace kwb {

uint32_t CurrentProcessId();

// The kernel's number for the calling thread, as debuggers and `top` show it.
int CurrentThreadId();

// Counts the forks between the process that first asked and this one: a child that fork() made reads one more than
// its parent did at the fork. An object that notes it when made can tell that it came from a parent, whose other
// threads the child does not have. Costs a load.
uint64_t ForkGeneration();

// The full path of the host program; empty when it cannot be found.
std::string ExecutablePath();

}  // namespace kwb
