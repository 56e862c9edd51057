// The clones: the separation clone (127), which needs a worn magic stone,
// and the mirror clone (1174). The spell picks the clone's cell and life;
// the player side makes the player-shaped clone and keeps the caster's list.
#include <string>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/GameEnums.h"
#include "magic/spell/SpellArea.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kSeparationSkill = 127;
constexpr std::int64_t kSecPerMinute = 60;
constexpr int kCloneFrontSteps = 4;  // cells tried ahead of the caster when its back is blocked

bool CloneWalkable(TEnvirnoment* e, std::int32_t x, std::int32_t y) { return e->CanWalkEx(x, y, true, 0); }

// Step 5: the aimed cell, the caster's back when it aims at itself, else
// the last walkable cell of up to four ahead of it (or its own cell).
void ClonePlace(TBaseObject* c, std::int32_t& x, std::int32_t& y) {
  if (x == c->m_nCurrX && y == c->m_nCurrY) c->GetBackPosition(x, y);
  TEnvirnoment* e = c->m_PEnvir;
  if (CloneWalkable(e, x, y)) return;
  x = c->m_nCurrX;
  y = c->m_nCurrY;
  for (int i = 0; i < kCloneFrontSteps; ++i) {
    std::int32_t nx = 0, ny = 0;
    if (!e->GetNextPosition(x, y, c->m_btDirection, 1, nx, ny) || !CloneWalkable(e, nx, ny)) break;
    x = nx;
    y = ny;
  }
}

// Step 3.2: the separation clone's life in seconds.
std::int64_t SeparationLife(TBaseObject* c, std::int32_t L) {
  if (spell::S(kSeparationSkill, 4, 3) == 1) return spell::S(kSeparationSkill, 1, L);
  const std::int64_t base = c->Abil().GetMc2() / 5 + (static_cast<std::int64_t>(L) + 1) * 5;
  return L > 3 ? base * ((L - 3) / 2 + 1) : base;
}

}  // namespace

bool TMagicManager::MagMakeClone(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t& aTargetX,
                                 std::int32_t& aTargetY, bool aOld) {
  return spell::Guard("MagMakeClone", false, [&] {
    if (!spell::CastReady(PlayObject, UserMagic)) return false;
    ISpellPlayerSide* side = SpellPlayerSide();
    if (side == nullptr) return false;
    const TGameConfig& g = combat::Cfg();
    if (side->FenShenCount(PlayObject) >= g.nFenshenCnt) return false;
    const std::int32_t L = UserMagic->btLevel;
    TFenShenSpec spec;
    std::int64_t life = 0;
    if (aOld) {
      spec.boMirror = true;
      life = static_cast<std::int64_t>(g.nFenshenTime) * kSecPerMinute;
    } else {
      std::uint8_t stone = 0;
      if (!CheckMagicStone(PlayObject, stone)) {
        if (IPlayerCore* p = PlayObject->PlayerCore()) p->SysMsg("未装备魔石，不能使用分身术...", c_Red, t_Hint);
        return false;
      }
      spec.btStoneType = stone;
      life = SeparationLife(PlayObject, L);
      spec.nDamageRate = spell::S(kSeparationSkill, 3, L);
      spec.boCanMove = spell::S(kSeparationSkill, 4, 1) == 1;
      spec.nSpellCD = spell::S(kSeparationSkill, 4, 2);
    }
    spec.nMagIdx = UserMagic->wMagIdx;
    spec.nDisappearTime = static_cast<std::uint64_t>(std::max<std::int64_t>(GetUnixTime() + life, 0));
    ClonePlace(PlayObject, aTargetX, aTargetY);
    spec.nX = aTargetX;
    spec.nY = aTargetY;
    return side->MakeFenShen(PlayObject, spec) != nullptr;
  });
}

}  // namespace quarn
