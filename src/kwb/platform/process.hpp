#pragma once

#include <cstdint>
#include <string>

namespace kwb {

uint32_t CurrentProcessId();

// The kernel's number for the calling thread, as debuggers and `top` show it.
int CurrentThreadId();

// The full path of the host program; empty when it cannot be found.
std::string ExecutablePath();

}  // namespace kwb
