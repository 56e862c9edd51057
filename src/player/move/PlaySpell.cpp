// The player's spell request and cast: the learned skill, the server's
// spell interval, the target the client names (only a creature the player
// sees on its own map), the MP a cast costs, and the spells that scripts
// release for the player (NextReleaseMagic, NowReleaseMagic).
//
// The spell engine sits beside the player; the start-up installs its cast
// (SetPlayerSpellCast) and the skill definitions (SetPlayerMagicLookup,
// SetPlayerMagicByName).
#include <atomic>
#include <exception>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/move/PlaySpellHooks.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The slots are empty until a setter fills them. Each use loads its slot once into a local and
// tests that copy, so a store from another thread cannot turn the pointer null between the test
// and the call.
std::atomic<TPlayerSpellCast> g_SpellCast{nullptr};
std::atomic<TPlayerMagicLookup> g_MagicLookup{nullptr};
std::atomic<TPlayerMagicByName> g_MagicByName{nullptr};
std::atomic<TPlayerSpecialRing> g_SpecialRing{nullptr};
// This hook table and the next are held by pointer and not copied, so the installed object must
// stay alive for as long as casts can run.
std::atomic<const TPlayerWarriorMagic*> g_WarriorMagic{nullptr};
std::atomic<const TPlayerSkillCoolDown*> g_SkillCoolDown{nullptr};
// Keeps the index into TrainLevel in range: levels 0 to 9 can still train after a blow, level 10
// cannot.
constexpr std::int32_t kMaxTrainLevel = 10;

}  // namespace

void SetPlayerSpellCast(TPlayerSpellCast fn) { g_SpellCast.store(fn); }

void SetPlayerMagicLookup(TPlayerMagicLookup fn) { g_MagicLookup.store(fn); }
void SetPlayerMagicByName(TPlayerMagicByName fn) { g_MagicByName.store(fn); }
void SetPlayerSpecialRing(TPlayerSpecialRing fn) { g_SpecialRing.store(fn); }
void SetPlayerWarriorMagic(const TPlayerWarriorMagic* hooks) { g_WarriorMagic.store(hooks); }
void SetPlayerSkillCoolDown(const TPlayerSkillCoolDown* hooks) { g_SkillCoolDown.store(hooks); }

// The result points into m_WarriorMagic itself, so a write through it changes the player's own
// switch. It is nullptr when the magic has no entry.
TWarriorMagicInfo* TPlayObject::GetWarrorMagicData(std::int32_t nMagicId) {
  for (TWarriorMagicInfo& w : m_WarriorMagic)
    if (w.nMagicID == nMagicId) return &w;
  return nullptr;
}

// Casts at most one warrior magic per call: the first in list order that is switched on and whose
// next tick has come. The others stay armed for a later call.
void TPlayObject::FireWarriorMagic(TBaseObject* target) {
  const TPlayerWarriorMagic* hooks = g_WarriorMagic.load();
  if (hooks == nullptr || hooks->Fire == nullptr || m_PEnvir == nullptr) return;
  const Tick now = GetTickCount64();
  TWarriorMagicInfo* armed = nullptr;
  for (TWarriorMagicInfo& w : m_WarriorMagic)
    if (w.boOn && now >= w.nNextTick) {
      armed = &w;
      break;
    }
  if (armed == nullptr) return;
  // The id is kept by value because armed is not used again once the cast has run; everything
  // after it finds the switch and the learned record through this number.
  const std::int32_t id = armed->nMagicID;
  TUserMagic um;
  if (!MakeUserMagic(id, um)) {
    armed->boOn = false;  // forgotten or without definition: the switch goes off
    return;
  }
  // A live target gives its own cell. Any other target is dropped, and the cast aims at the cell
  // in front of the player.
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  if (combat::Live(target)) {
    x = target->m_nCurrX;
    y = target->m_nCurrY;
  } else {
    target = nullptr;
    GetFrontPosition(x, y);
  }
  // Stays false when the hook throws. The blow then trains nothing, but the switch below still
  // goes off and its wait still starts.
  bool fired = false;
  try {
    fired = hooks->Fire(this, &um, x, y, target);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject.FireWarriorMagic " + m_sCharName, e);
  }
  // the cast may have freed nothing of ours, but look the switch up again
  const TMagic* m = um.MagicInfo.get();
  const std::int32_t lv = um.btLevel;
  // A requirement of 0 means that the level does not train. With level 3 and TrainLevel[3] at 40,
  // a player of level 39 gains nothing and one of level 40 does. The range test on lv must come
  // before the array is read.
  if (fired && m != nullptr && lv < kMaxTrainLevel && m->TrainLevel[lv] > 0 &&
      m->TrainLevel[lv] <= static_cast<std::int32_t>(Abil().GetLevel())) {
    TrainSkill(&um, 1 + GameRandom(3));
    CheckMagicLevelup(&um);
    // Training worked on um, which is a copy, so level and points must be carried back to the
    // learned list or they would be lost with it.
    if (TSaveUserMagic* s = FindLearnedMagic(id)) {
      s->btLevel = um.btLevel;
      s->nTranPoint = um.nTranPoint;
    }
  }
  if (TWarriorMagicInfo* w = GetWarrorMagicData(id)) {
    w->boOn = false;
    // The wait counts from the tick taken before the cast. With now at 50000 and a cool-down of
    // 3000 the entry is due again from 53000, provided it has been switched on again.
    w->nNextTick = now + (m ? m->GetSkillCD(0) : 0);
  }
  // the switch's off state as the switch itself sends it: the plain body "NC"
  const TDefaultMessage off = MakeDefaultMsg(SM_MAGICCON, id, 0, 0, 0);
  SendSocket(&off, "NC");
}

void TPlayObject::OnSpecialRings(std::uint8_t btResurrection, std::uint8_t btParalysis, std::uint8_t btProtection,
                                 std::uint8_t btSilence, std::uint8_t btSettleDown) {
  const TPlayerSpecialRing ring = g_SpecialRing.load();
  if (ring == nullptr) return;
  // All five values are passed on in parameter order, zeros included.
  for (const std::uint8_t id : {btResurrection, btParalysis, btProtection, btSilence, btSettleDown})
    ring(this, id);
}

const TMagic* PlayerMagicOf(std::int32_t nMagicId) {
  const TPlayerMagicLookup look = g_MagicLookup.load();
  return look ? look(nMagicId) : nullptr;
}

const TMagic* BookMagic(const TItem& book) {
  // A positive number decides alone: when no magic has that number the result is nullptr, and the
  // name is not tried. A parameter of "12" asks for magic 12, while "0" or plain text falls
  // through to the book's name.
  if (const auto id = ParseInt32(book.effectParam); id && *id > 0) {
    const TPlayerMagicLookup look = g_MagicLookup.load();
    return look ? look(*id) : nullptr;
  }
  const TPlayerMagicByName byName = g_MagicByName.load();
  return byName ? byName(book.Name) : nullptr;
}

// Gives the stored record and not a copy; the casts use it to write back what they trained.
TSaveUserMagic* TPlayObject::FindLearnedMagic(std::int32_t nMagicId) {
  for (TSaveUserMagic& m : m_MagicList)
    if (m.wMagIdx == nMagicId) return &m;
  return nullptr;
}

// Joins the learned record with its definition into a working copy. When the skill is not learned,
// out is left untouched; when only the definition is missing, out is filled and the result is
// still false. Changes to the copy reach the player only if the caller writes them back.
bool TPlayObject::MakeUserMagic(std::int32_t nMagicId, TUserMagic& out) {
  const TSaveUserMagic* s = FindLearnedMagic(nMagicId);
  if (s == nullptr) return false;
  const TPlayerMagicLookup look = g_MagicLookup.load();
  out.MagicInfo = look ? look(nMagicId) : nullptr;
  out.wMagIdx = s->wMagIdx;
  out.btLevel = s->btLevel;
  out.btLevelUp = s->btLevelUp;
  out.nTranPoint = s->nTranPoint;
  out.btKey = s->btKey;
  return out.MagicInfo.get() != nullptr;
}

void TPlayObject::DamageSpell(std::int64_t nSpellPoint) {
  // Zero and negative costs are ignored, so a negative one cannot add MP. The result also stops at
  // zero: 10 MP less 15 leaves 0.
  if (nSpellPoint <= 0) return;
  MyAbil& a = Abil();
  const std::int64_t mp = a.GetMP() - nSpellPoint;
  a.SetMp(mp < 0 ? 0 : mp);
}

// MP is checked before the cast and paid only after it succeeds. A refusal, a missing engine or an
// exception costs nothing and leaves the learned record as it was.
bool TPlayObject::DoSpell(TUserMagic& UserMagic, std::int32_t nTargetX, std::int32_t nTargetY, TBaseObject* Target,
                          std::uint8_t btReleaseMagic) {
  // The spell engine refuses the warrior skills (no MP is spent then).
  const std::int32_t cost = GetSpellPoint(UserMagic);
  if (Abil().GetMP() < cost) return false;
  const TPlayerSpellCast cast = g_SpellCast.load();
  if (cast == nullptr) {
    LogNotPresentOnce("spell engine", "spell requests are refused");
    return false;
  }
  std::int64_t power = 0;
  bool ok = false;
  try {
    ok = cast(this, &UserMagic, nTargetX, nTargetY, Target, power, btReleaseMagic);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject.DoSpell " + m_sCharName, e);
    return false;
  }
  if (!ok) return false;
  // Charges the figure worked out before the cast, whatever the cast has changed in UserMagic
  // since.
  DamageSpell(cost);
  HealthSpellChanged(0, 0, 0);
  // What the cast trained goes back into the learned list.
  if (TSaveUserMagic* s = FindLearnedMagic(UserMagic.wMagIdx)) {
    s->btLevel = UserMagic.btLevel;
    s->nTranPoint = UserMagic.nTranPoint;
  }
  return true;
}

bool TPlayObject::ClientSpellXY(std::int32_t /*wIdent*/, std::int32_t nMagicId, std::int32_t nTargetX,
                                std::int32_t nTargetY, const std::string& sTargetId, std::int32_t& dwDelayTime) {
  // The delay is zero on every path: a request that comes too early is refused with SM_MAGICFAIL
  // and not handed back as a time to wait.
  dwDelayTime = 0;
  if (SpellRequest(nMagicId, nTargetX, nTargetY, sTargetId)) return true;
  // A refused request is answered: the client ends the cast it started
  // (unanswered, it waited for a spell that never came).
  if (!m_boGhost) SendDefMessage(SM_MAGICFAIL, 0, 0, 0, 0, sTargetId);
  return false;
}

// The checks run before the spell tick, the direction or the MP is touched, so a request refused
// by one of them does not use up the interval. Only then is the tick set and the cast tried.
bool TPlayObject::SpellRequest(std::int32_t nMagicId, std::int32_t nTargetX, std::int32_t nTargetY,
                               const std::string& sTargetId) {
  if (m_boDeath || m_boGhost || m_boStallFlag || m_PEnvir == nullptr || Abil().GetHP() <= 0) return false;
  TUserMagic um;
  if (FindLearnedMagic(nMagicId) == nullptr) {
    OutDebugLogF("[Player] %s: spell %d not learned, dropped", m_sCharName.c_str(), nMagicId);
    return false;
  }
  if (!m_PEnvir->InMap(nTargetX, nTargetY)) {
    OutDebugLogF("[Player] %s: spell %d at a cell off the map dropped", m_sCharName.c_str(), nMagicId);
    return false;
  }
  // a warrior custom magic is switched, not cast
  if (const TPlayerWarriorMagic* w = g_WarriorMagic.load();
      w && w->IsWarriorMagic && w->Toggle && w->IsWarriorMagic(nMagicId)) {
    // Switching returns here, ahead of the target, interval and cool-down checks, and does not set
    // the spell tick.
    return MakeUserMagic(nMagicId, um) && w->Toggle(this, &um);
  }
  // An empty id is a valid request for a cast at a cell, and target stays null. An id that is
  // given but not in view refuses the request.
  TBaseObject* target = nullptr;
  if (!sTargetId.empty()) {
    target = ViewTarget(sTargetId);
    if (target == nullptr) {
      OutDebugLogF("[Player] %s: spell %d at an unknown target dropped", m_sCharName.c_str(), nMagicId);
      return false;
    }
  }
  const Tick now = GetTickCount64();
  // Until the first cast there is no tick to measure from, so the flag lets that one through. With
  // an adjusted interval of 800 and the last cast at 10000, a request at 10799 is refused and one
  // at 10800 goes on.
  if (m_boMagicTicked &&
      static_cast<std::int64_t>(TickSince(now, m_dwMagicTick)) < ApplySpeedRate(kSpeedSpell, m_nMagicHitTime)) {
    m_LastMoveRefusal = TMoveRefusal::TooEarly;
    return false;
  }
  if (!MakeUserMagic(nMagicId, um)) {
    LogNotPresentOnce("skill definitions", "spell requests are refused");
    return false;
  }
  // The skill's own cool-down (the definition's iSkillCD) still runs.
  const TPlayerSkillCoolDown* cd = g_SkillCoolDown.load();
  if (cd && cd->Left && cd->Left(this, nMagicId) > 0) return false;
  // Set before the cast, so a cast that then fails, for example for want of MP, still uses up the
  // interval.
  m_dwMagicTick = now;
  m_boMagicTicked = true;
  // The player turns before the cast. The target's present cell goes before the one the client
  // sent, and a cast at the player's own cell without a target keeps the old direction.
  if (target != nullptr) {
    m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, target->m_nCurrX, target->m_nCurrY));
  } else if (nTargetX != m_nCurrX || nTargetY != m_nCurrY) {
    m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, nTargetX, nTargetY));
  }
  if (!DoSpell(um, nTargetX, nTargetY, target, 0)) return false;
  // Reached only after a successful cast; a failed one leaves the skill's own cool-down unstarted.
  if (cd && cd->Start) cd->Start(this, nMagicId);
  return true;
}

// Queues the magic and tells the client, but casts nothing itself; the cast happens when
// NowReleaseMagic takes the entry.
void TPlayObject::NextReleaseMagic(std::int32_t nMagicId, std::int32_t nLevel, std::int32_t nLevelExt,
                                   std::int32_t nAct, std::int32_t nTargetSel) {
  TNextMagData d;
  d.nType = 1;
  d.nMagicId = nMagicId;
  d.nLevel = nLevel;
  d.nLevelExt = nLevelExt;
  // The target is picked now and not at the release, so a later change of the player's target does
  // not alter the entry. NowReleaseMagic tests again that it is live and on the player's map.
  switch (nTargetSel) {
    case 1: d.Target = Getm_TargetCret(); break;
    case 2: d.Target = this; break;
    case 3: d.Target = HereOrNull(m_LastHiter); break;
    case 4: {
      std::int32_t x = 0, y = 0;
      if (m_PEnvir && GetFrontPosition(x, y))
        d.Target = static_cast<TBaseObject*>(m_PEnvir->GetMovingObject(x, y, true));
      break;
    }
    case 5: d.Target = m_Otherbject; break;
    default: break;
  }
  m_NextMagDatas.push_back(d);
  nlohmann::ordered_json j;
  j["MagId"] = nMagicId;
  j["Lv"] = nLevel;
  j["LvExt"] = nLevelExt;
  j["Act"] = nAct;
  j["TagSel"] = nTargetSel;
  SendJsonMessage(SM_ReleaseMagic, 0, 0, 0, 0, j.dump());
}

void TPlayObject::NextReleaseMagicAt(std::int32_t nMagicId, std::int32_t nLevel, std::int32_t nLevelExt,
                                     std::int32_t nAct, TBaseObject* target, std::int32_t nX, std::int32_t nY) {
  TNextMagData d;
  d.nType = target ? 4 : 3;
  d.nMagicId = nMagicId;
  d.nLevel = nLevel;
  d.nLevelExt = nLevelExt;
  d.Target = target;
  // The target's present cell is stored with it as a fallback. If the target stands at 100, 120
  // and is dead at the release, the magic is cast at 100, 120 without a target.
  d.nX = target ? target->m_nCurrX : nX;
  d.nY = target ? target->m_nCurrY : nY;
  m_NextMagDatas.push_back(d);
  // With any nAct but 1 the magic is cast at once and the client gets no SM_ReleaseMagic.
  // NowReleaseMagic takes the newest entry, which is the one just pushed, even when older ones are
  // waiting.
  if (nAct != 1) {
    NowReleaseMagic();
    return;
  }
  nlohmann::ordered_json j;
  j["MagId"] = nMagicId;
  j["Lv"] = nLevel;
  j["LvExt"] = nLevelExt;
  j["Act"] = nAct;
  if (target) j["Target"] = target->m_sUserID;
  else {
    j["X"] = nX;
    j["Y"] = nY;
  }
  const std::uint8_t dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, d.nX, d.nY));
  // Dir is sent only when the aim differs from the present direction; m_btDirection itself is not
  // changed here.
  if (dir != m_btDirection) j["Dir"] = dir;
  SendJsonMessage(SM_ReleaseMagic, 0, 0, 0, 0, j.dump());
}

// Casts the newest queued entry. Unlike DoSpell it asks for no MP, and it writes nothing back to
// the learned list.
void TPlayObject::NowReleaseMagic() {
  if (m_NextMagDatas.empty()) return;
  const TNextMagData d = m_NextMagDatas.back();
  // The entry is taken off before any check, so a release that is dropped below is used up and not
  // tried again.
  m_NextMagDatas.pop_back();
  TUserMagic um;
  if (!MakeUserMagic(d.nMagicId, um)) {
    // A skill the player has not learned is cast with a temporary record.
    const TPlayerMagicLookup look = g_MagicLookup.load();
    um.MagicInfo = look ? look(d.nMagicId) : nullptr;
    um.wMagIdx = static_cast<std::uint16_t>(d.nMagicId);
    if (um.MagicInfo.get() == nullptr) return;
  }
  // The script's levels replace the learned ones for this cast only. A skill learned at level 3
  // and queued with level 9 is cast at 9, and the learned record stays at 3.
  um.btLevel = static_cast<std::uint8_t>(d.nLevel);
  um.btLevelUp = static_cast<std::uint8_t>(d.nLevelExt);
  // A target that died or changed maps is dropped, and the cast falls back on the cell kept in the
  // entry.
  TBaseObject* t = combat::Live(d.Target) && d.Target->m_PEnvir == m_PEnvir ? d.Target : nullptr;
  const std::int32_t x = t ? t->m_nCurrX : d.nX, y = t ? t->m_nCurrY : d.nY;
  const TPlayerSpellCast cast = g_SpellCast.load();
  if (cast == nullptr) {
    LogNotPresentOnce("spell engine", "released spells are dropped");
    return;
  }
  std::int64_t power = 0;
  try {
    // The result and the power are not used: nothing after the cast depends on its success.
    cast(this, &um, x, y, t, power, 2);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject.NowReleaseMagic " + m_sCharName, e);
  }
}

void TPlayObject::ThrustingOnOff(bool boOn) { m_boUseThrusting = boOn; }
void TPlayObject::HalfMoonOnOff(bool boOn) { m_boUseHalfMoon = boOn; }

}  // namespace quarn
