#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "center/exchange.hpp"

namespace VORNSDK {

// What a lookup does about a key that the cache cannot answer.
enum class ZeroLatencyMode : uint32_t { Wait = 0, AskInBackground = 1, CacheOnly = 2 };

// Rules may lead in a circle.
inline constexpr int kMaxRewrites = 4;

// One call of the host. The texts are borrowed.
struct UrlRequest {
    std::string_view url{};
    CallerTexts texts{};
    bool hasContext = false;  // The host takes the result through an asynchronous context.
    int rewrites = 0;         // How many rules have been followed from the Center's answers so far.
};

// The same, for work that goes on after the call has returned.
class KeptUrlRequest {
public:
    explicit KeptUrlRequest(const UrlRequest& request)
        : url_(request.url),
          ticket_(request.texts.ticket),
          extraText_(request.texts.extraText),
          rewrites_(request.rewrites) {}

    UrlRequest Borrow() const {
        return {.url = url_, .texts = {.ticket = ticket_, .extraText = extraText_}, .rewrites = rewrites_};
    }

private:
    std::string url_;
    std::optional<std::string> ticket_;
    std::string extraText_;
    int rewrites_;
};

}  // namespace VORNSDK
