/*
 * Gives configurable monsters an object to call at any time: the accessor hands out the installed
 * one, or a built-in default while the pointer is null. The default's methods report the missing
 * engine and return a neutral answer. The pointer is atomic and not owned here, so an installed
 * object must outlive its use.
 */
#include "world/creature/CustomMonMagic.h"

#include <atomic>

#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace {

ICustomMonMagic g_defaultCustomMonMagic;
std::atomic<ICustomMonMagic*> g_customMonMagic{nullptr};

void SpellEngineMissing(const char* what) { LogNotPresentOnce("spell engine", what); }

}  // namespace

void ICustomMonMagic::MagAtomMutiLine(TBaseObject*, TBaseObject*, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t, const TAtomHitEvent&) {
  SpellEngineMissing("MagAtomMutiLine");
}
void ICustomMonMagic::MagMakeAtomCross(TBaseObject*, TBaseObject*, std::int64_t, std::int64_t, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t, std::int32_t, const TAtomHitEvent&) {
  SpellEngineMissing("MagMakeAtomCross");
}
bool ICustomMonMagic::MagCanMakeAtomCross(TBaseObject*, std::int32_t, std::int32_t, std::int32_t) {
  SpellEngineMissing("MagCanMakeAtomCross");
  return false;
}
bool ICustomMonMagic::MagDZXY(TBaseObject*, TBaseObject*) {
  SpellEngineMissing("MagDZXY");
  return false;
}
void ICustomMonMagic::MagQKDNY(TBaseObject*, TBaseObject*) { SpellEngineMissing("MagQKDNY"); }
// With no engine there is no roll: the smaller bound comes back whichever way round the two are
// given, so 30 and 12 give 12.
std::int64_t ICustomMonMagic::GetRPow(std::int64_t wInt1, std::int64_t wInt2) {
  SpellEngineMissing("GetRPow");
  return wInt1 <= wInt2 ? wInt1 : wInt2;
}

ICustomMonMagic& CustomMonMagic() {
  ICustomMonMagic* m = g_customMonMagic.load(std::memory_order_acquire);
  return m ? *m : g_defaultCustomMonMagic;
}

void SetCustomMonMagic(ICustomMonMagic* magic) { g_customMonMagic.store(magic, std::memory_order_release); }

}  // namespace quarn
