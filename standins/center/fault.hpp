#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "standins/center/request.hpp"
#include "standins/common/loopback_server.hpp"

namespace standin {

// A scripted departure from the right answer: Fault{.op = Op::ClassifyIP, .httpStatus = 503}.
struct Fault {
    static constexpr int kAlways = -1;
    static constexpr std::chrono::milliseconds kNever = HttpResponse::kForever;

    // Which requests it hits.
    std::optional<Op> op{};  // none: every request, pings too
    int centre = 0;          // 0: any
    int times = 1;

    // What happens to them.
    std::chrono::milliseconds delay{};  // kNever: the request is accepted and never answered
    bool drop = false;                  // the connection is closed instead
    int httpStatus = 200;
    uint32_t status = 0;    // of the whole response
    uint32_t opStatus = 0;  // of the operation's reply
    std::string statusText{};
    uint32_t backOffSeconds = 0;
    std::optional<std::string> replyBody{};  // in place of the operation's own
    bool wrongMagic = false;
    bool wrongId = false;
    size_t cutOff = 0;  // bytes missing at the end of the response
};

}  // namespace standin
