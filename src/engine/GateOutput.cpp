/*
 * Publishes the gate output through an atomic pointer: null until installed, release paired with
 * acquire.
 */
#include "engine/GateOutput.h"

#include <atomic>

namespace quarn {
namespace {
std::atomic<IGateOutput*> g_out{nullptr};
}
IGateOutput* GateOutput() { return g_out.load(std::memory_order_acquire); }
void SetGateOutput(IGateOutput* out) { g_out.store(out, std::memory_order_release); }
}  // namespace quarn
