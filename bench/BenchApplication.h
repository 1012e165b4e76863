#pragma once

#include <functional>

namespace karnowex::bench {

// The longest time the application spent on one event since the last reset: how long input
// waited at worst. Counted by the benchmarks' application object for every event it delivers.
double longestEventMs();
void resetLongestEvent();

// Runs `cleanup` after the last benchmark, while the application still exists: widgets kept for
// the whole run must go before it does.
void beforeQuit(std::function<void()> cleanup);

} // namespace karnowex::bench
