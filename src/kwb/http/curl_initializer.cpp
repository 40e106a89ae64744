#include "kwb/http/curl_initializer.hpp"

#include <curl/curl.h>

namespace kwb::http {

void CUrlInitializer::EnsureGlobalInit() {
    // A failure shows later, as a handle that cannot be created.
    [[maybe_unused]] static const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
}

}  // namespace kwb::http
