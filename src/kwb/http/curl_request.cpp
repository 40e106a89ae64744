#include "kwb/http/curl_request.hpp"

#include <curl/curl.h>

namespace kwb::http {
namespace {

constexpr struct {
    CurlWrapperError code;
    const char* meaning;
} kWrapperErrors[] = {
    {kCurlNoHandle, "No transfer handle could be had"},
    {kCurlDestroyed, "The transport was stopped"},
    {kCurlAddFailed, "The transfer could not be set up"},
    {kCurlPerformFailed, "The transfer could not be started"},
    {kCurlOverdue, "No answer within twice the transfer timeout"},
    {kCurlUnhandled, "The transfer ended while the transport was inactive"},
};

}  // namespace

const char* DescribeCurlResult(int32_t result) {
    if (result >= 0) return curl_easy_strerror(static_cast<CURLcode>(result));
    for (const auto& error : kWrapperErrors) {
        if (error.code == result) return error.meaning;
    }
    return "Unknown error";
}

}  // namespace kwb::http
