// The player's casts reach the process's spell engine and skill
// definitions (the player and the spells are neighbours; the program joins them).
#include "engine/user/EngineRegistries.h"
#include "magic/spell/MagicManager.h"
#include "monsters/MonManage.h"
#include "player/move/PlaySpellHooks.h"

namespace quarn {

namespace {

bool AppPlayerCast(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                   TBaseObject* target, std::int64_t& nPower, std::uint8_t btReleaseMagic) {
  TMagicManager* m = MagicManager.load();
  return m != nullptr && m->DoSpell(caster, UserMagic, nTargetX, nTargetY, target, nPower, btReleaseMagic);
}

const TMagic* AppPlayerMagic(std::int32_t nMagicId) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(nMagicId) : nullptr;
}

}  // namespace

void InstallAppPlayerSpells() {
  SetPlayerSpellCast(&AppPlayerCast);
  SetPlayerMagicLookup(&AppPlayerMagic);
}

}  // namespace quarn
