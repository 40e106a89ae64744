#pragma once

#include "kwb/http/curl_sockets.hpp"

namespace kwb::http {

// libcurl 7.88 gives each multi handle a pair of sockets through which curl_multi_wakeup ends a wait, and opens them
// without close-on-exec, so that every program the host starts would inherit them. This makes a multi handle, finds its
// pair by what a wake-up does to it, and marks both ends close-on-exec. Handles are made one at a time in the process,
// so that the search for one pair never meets another pair that is not marked yet. A libcurl that has no such pair, or
// marks it itself, is left as it is. Costs a few system calls for each descriptor of the process. Null when libcurl has
// no memory for a handle.
NativeCurlHandle NewMultiHandle();

}  // namespace kwb::http
