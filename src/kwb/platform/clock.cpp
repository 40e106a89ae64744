#include "kwb/platform/clock.hpp"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace kwb {
namespace {

constexpr int kJanuary = 0;
constexpr int kJuly = 6;
constexpr long kSecondsPerHour = 3600;

std::atomic<Milliseconds::rep> advanced{0};

Milliseconds Advanced() { return Milliseconds(advanced.load(std::memory_order_relaxed)); }

long ZoneOffsetIn(int month) {
    const time_t now = time(nullptr);
    tm date{};
    gmtime_r(&now, &date);
    date.tm_mon = month;
    date.tm_mday = 1;
    const time_t firstOfMonth = timegm(&date);
    return localtime_r(&firstOfMonth, &date) ? date.tm_gmtoff : 0;
}

}  // namespace

Clock::TimePoint Clock::Now() { return std::chrono::steady_clock::now() + Advanced(); }

int64_t Clock::UnixSeconds() {
    return std::chrono::floor<Seconds>(std::chrono::system_clock::now().time_since_epoch() + Advanced()).count();
}

void Clock::Advance(Milliseconds amount) { advanced += amount.count(); }

// Summer is in January south of the equator.
int SummerTimeZoneHours() { return std::max(ZoneOffsetIn(kJanuary), ZoneOffsetIn(kJuly)) / kSecondsPerHour; }

}  // namespace kwb
