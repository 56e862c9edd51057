#pragma once
// A stop was asked (a signal or the launcher's quit) and waits for the main
// loop. The thread that takes the request sets it at once, so that work
// stuck on the main thread (a script load) sees it before the ordered stop
// begins. Defined with the other life flags (ProcessGlobals.cpp).
#include <atomic>

namespace quarn {

extern std::atomic<bool> g_boStopAsked;

// A worker did not end within its stop grace (a world thread stuck in a
// call that never returns) and was let go unjoined: the stop saves what the
// other threads hold, frees nothing that worker may still use, and the
// process ends without running the static destructors.
extern std::atomic<bool> g_boWorkerAbandoned;

}  // namespace quarn
