#include "config/ConfigRuntime.h"

#include "foundation/globals/NeverRepeat.h"

namespace quarn {

std::int32_t TItemNumberView::load() const {
  return static_cast<std::int32_t>(ItemNumberCounter().Current());
}

void TItemNumberView::store(std::int32_t v) { ItemNumberCounter().RaiseTo(v); }

TConfigRuntime::TConfigRuntime()
    : GlobalVal(GlobalValues().GlobalValSlots()), GlobaDyMval(GlobalValues().GlobaDyMvalSlots()) {
  ItemNumberCounter().RaiseTo(kItemNumberFloor);
}

std::string TConfigRuntime::GetGlobalAVal(int index) const {
  return GlobalValues().GetGlobalAVal(index);
}

bool TConfigRuntime::SetGlobalAVal(int index, std::string value) {
  if (index < 0 || index >= kGlobalAValCount) return false;
  GlobalValues().SetGlobalAVal(index, std::move(value));
  return true;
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
