#pragma once
// A stop was asked (a signal or the launcher's quit) and waits for the main
// loop. The thread that takes the request sets it at once, so that work
// stuck on the main thread (a script load) sees it before the ordered stop
// begins. Defined with the other life flags (ProcessGlobals.cpp).
#include <atomic>

namespace quarn {

extern std::atomic<bool> g_boStopAsked;

}  // namespace quarn
