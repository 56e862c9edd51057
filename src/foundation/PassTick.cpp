// The tick of one pass in progress on this thread (PassTick.h).
#include "foundation/PassTick.h"

namespace quarn {
namespace {

thread_local Tick t_passTick = 0;
thread_local bool t_passHeld = false;

}  // namespace

Tick PassNow() { return t_passHeld ? t_passTick : GetTickCount64(); }

TPassTickScope::TPassTickScope(Tick now) : m_outer(t_passTick), m_outerHeld(t_passHeld) {
  t_passTick = now;
  t_passHeld = true;
}

TPassTickScope::~TPassTickScope() {
  t_passTick = m_outer;
  t_passHeld = m_outerHeld;
}

}  // namespace quarn
