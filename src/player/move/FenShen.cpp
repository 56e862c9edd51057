// The player-shaped clone: copied abilities, the creature core's step.
#include "player/move/FenShen.h"

#include <algorithm>
#include <memory>

#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldSubsystems.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

constexpr std::uint64_t kCloneMask = 32;  // m_nObjMask: a clone

// Multiplies before dividing, so the fraction is dropped only once: 21 at rate 50 gives 1050 / 100
// = 10.
std::int64_t FenShenScale(std::int64_t v, std::int32_t rate) { return v * rate / 100; }

}  // namespace

TFS_Monster::TFS_Monster() : TPlayObject(false) {
  m_nType = CRET_PLAYMON;
  m_wRaceServer = RC_PLAYMONOBJ;
}

void TFS_Monster::Run() {
  if (m_boGhost) return;
  // The qualified call skips TPlayObject's own Run.
  TAnimalObject::Run();
}

void TFS_Monster::RecalcAbilitys(bool /*boFlag*/) {
  MyAbil& a = Abil();
  // HP and MP are saved first because the assignment below overwrites the whole working record,
  // including the current values. With 80 HP left and a MaxHP of 100, the clone still has 80
  // afterwards.
  const std::int64_t hp = a.m_WAbil.HP, mp = a.m_WAbil.MP;
  a.m_WAbil = a.m_Abil;
  a.m_WAbil.HP = std::min(hp, a.m_WAbil.MaxHP);
  a.m_WAbil.MP = std::min(mp, a.m_WAbil.MaxMP);
  m_dwRecalTick = 0;
}

void TFS_Monster::MonGetAbilityEX(TPlayObject& player, std::uint8_t btStoneType) {
  m_btStoneType = btStoneType;
  m_sCharName = player.m_sCharName;
  m_btJob = player.m_btJob;
  m_btGender = player.m_btGender;
  m_btHair = player.m_btHair;
  m_wAppr = player.m_wAppr;
  m_btDirection = player.m_btDirection;
  MyAbil& a = Abil();
  // The caster's finished working record becomes the clone's base. The caster's m_Abil would lack
  // what worn items and buffs add, and the clone has no body to add it again.
  a.m_Abil = player.Abil().m_WAbil;
  a.m_WAbil = a.m_Abil;
  m_nWalkSpeed = player.m_nWalkSpeed;
  m_nNextHitTime = player.m_nNextHitTime;
  m_nViewRange = player.m_nViewRange;
}

// Scales the base record, since RecalcAbilitys rebuilds the working one from it and would wipe a
// change made only there. Repeated calls compound: 50 twice leaves about 25 percent.
void TFS_Monster::CalcAbils(std::int32_t rate) {
  if (rate <= 0) return;
  TAbility& b = Abil().m_Abil;
  for (std::int64_t* v : {&b.DC1, &b.DC2, &b.MC1, &b.MC2, &b.SC1, &b.SC2}) *v = FenShenScale(*v, rate);
  RecalcAbilitys(false);
}

std::int32_t LiveFenShens(TPlayObject& p) {
  auto& list = p.m_MyFenshen;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const TObjNodeInfor& h) {
                              TBaseObject* o = CretFromIdent(h);
                              // ValidCret must come first, so that the flags are read only from a
                              // creature that still exists.
                              return !ValidCret(o) || o->m_boGhost || o->m_boDeath;
                            }),
             list.end());
  return static_cast<std::int32_t>(list.size());
}

TBaseObject* MakeClone(TPlayObject& p, const TFenShenSpec& spec) {
  TEnvirnoment* envir = p.m_PEnvir;
  if (envir == nullptr) return nullptr;
  auto clone = std::make_unique<TFS_Monster>();
  clone->m_nfromMagicID = spec.nMagIdx;
  clone->m_Master = &p;
  clone->m_rootOwner = p.RootOwnerOrSelf();
  clone->m_DisappearTime = spec.nDisappearTime;
  clone->m_PEnvir = envir;
  clone->m_sMapName = p.m_sMapName;
  clone->m_nCurrX = spec.nX;
  clone->m_nCurrY = spec.nY;
  clone->MonGetAbilityEX(p, spec.btStoneType);
  clone->Initialize();
  if (clone->m_boAddtoMapSuccess) return nullptr;  // no place: never seen, freed here
  clone->RecalcAbilitys(false);
  // The copied record carries the caster's current HP, so a caster at 300 of 1000 would otherwise
  // produce a wounded clone.
  clone->Abil().SetHp(clone->Abil().GetMaxHP());
  // A mirror keeps the full attack powers; the spec's damage rate, movement switch and spell delay
  // are not used for it.
  if (spec.boMirror) {
    clone->m_CanMove = true;
    clone->m_SpellCD = 0;
  } else {
    clone->CalcAbils(spec.nDamageRate);
    clone->m_CanMove = spec.boCanMove;
    clone->m_SpellCD = spec.nSpellCD;
    clone->m_dwSpellTick = 0;
  }
  // From here the unique_ptr no longer frees the clone.
  TFS_Monster* o = clone.release();
  WorldSubsystems().AddMon(envir, o);
  o->Msg().SendRefMsg(RM_TURN, o->m_btDirection, o->m_nCurrX, o->m_nCurrY, 0, "");
  p.m_MyFenshen.push_back(o->FStru);
  o->m_nObjMask |= kCloneMask;
  return o;
}

}  // namespace quarn
