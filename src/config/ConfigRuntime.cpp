#include "config/ConfigRuntime.h"

#include "foundation/globals/NeverRepeat.h"

namespace quarn {

TConfigRuntime::TConfigRuntime()
    : GlobalVal(GlobalValues().GlobalValSlots()), GlobaDyMval(GlobalValues().GlobaDyMvalSlots()) {
  ItemNumberCounter().RaiseTo(kItemNumberFloor);
}

TWendrixAdv TConfigRuntime::GetWendrixAdv() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_wendrixAdv;
}

void TConfigRuntime::SetWendrixAdv(const TWendrixAdv& v) {
  std::lock_guard<std::mutex> g(m_mu);
  m_wendrixAdv = v;
}

}  // namespace quarn
