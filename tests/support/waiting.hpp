#pragma once

#include <chrono>
#include <functional>

namespace test {

// How long a test waits for something that should happen. Only a failing test ever waits that long.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// Waits until `condition` holds, for a state that sends no signal. False when the patience ran out.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition);

}  // namespace test
