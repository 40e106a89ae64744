#pragma once

#include "kwb/base/trace.hpp"

// A trace line of the definition updates: its place in the source, the class, then `format`, which is a literal and
// begins with the step's name.
#define AV_UPDATE_TRACE(format, ...) \
    kwb::KwbTrace("[%s:%d] [CAVEnginePostDownloadProcessor::" format, KWB_HERE __VA_OPT__(, ) __VA_ARGS__)
