#pragma once

#include "kwb/http/curl_sockets.hpp"

namespace kwb::http {

// libcurl 7.88 gives each multi handle a pair of sockets through which curl_multi_wakeup ends a wait, and opens them
// without close-on-exec, so that every program the host starts would inherit them. This finds the pair of a new multi
// handle by what a wake-up does to it, and marks both ends close-on-exec. A libcurl that has no such pair, or marks it
// itself, is left as it is. Costs a few system calls for each descriptor of the process. For the thread that made the
// handle, before it is used.
void MarkWakeUpPair(NativeCurlHandle multi);

}  // namespace kwb::http
