// The attack and struck script hooks: labels of the function script of the
// player who owns a side of a hit. The damage hooks run before the damage
// lands and return the damage to use; the notice hooks run after the hit
// was shown. Creatures reach the scripts as their m_sUserID.
#include <exception>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "world/creature/CombatCommon.h"

namespace quarn {


namespace {

// Who writes m_nNpcdamage, who runs the label, and which label.
struct THookRun {
  TBaseObject* writer = nullptr;
  TBaseObject* runner = nullptr;
  const char* label = nullptr;
};

bool IsPlayerChar(const TBaseObject* b) { return combat::Live(b) && b->IsPlayerCharacter(); }

// A hero whose master is a valid player character.
bool HeroOfPlayer(const TBaseObject* b) { return b->CheckHero() && IsPlayerChar(b->m_Master); }

bool InList(std::int32_t id, std::initializer_list<std::int32_t> list) {
  for (std::int32_t v : list)
    if (v == id) return true;
  return false;
}

// Spells the hooks count as physical.
bool AttackPhysical(std::int32_t id) { return InList(id, {0, 7, 12, 25, 26, 27, 34, 35, 1056, 1066, 109, 131}); }
bool StruckPhysical(std::int32_t id) { return InList(id, {0, 7, 12, 25, 26, 1056, 1066, 27}); }

std::vector<std::string> HookArgs(TBaseObject* first, TBaseObject* second, std::int32_t nMagicId) {
  return {first->m_sUserID, second->m_sUserID, std::to_string(nMagicId)};
}

// Runs a damage hook with the arguments (first, second, magic id, damage
// and, when given, an extra text) and reads its result back. The arguments
// are built only when a label runs: most hits have none.
std::int64_t RunDamageHook(const THookRun& run, TBaseObject* first, TBaseObject* second, std::int32_t nMagicId,
                           std::int64_t nDamage, const std::string* extra = nullptr) {
  if (run.label == nullptr || run.runner == nullptr || run.writer == nullptr) return nDamage;
  IPlayerCore* p = run.runner->PlayerCore();
  if (p == nullptr) return nDamage;
  std::vector<std::string> args = HookArgs(first, second, nMagicId);
  args.push_back(std::to_string(nDamage));
  if (extra != nullptr) args.push_back(*extra);
  run.writer->m_nNpcdamage = nDamage;
  const std::int64_t value = p->FuncNpcCallResult(run.label, args, nDamage);
  IPlayerCore* w = run.writer->PlayerCore();
  return (w != nullptr && w->IsLuaQF()) ? value : run.writer->m_nNpcdamage;
}

// Runs a notice hook with the arguments (first, second, magic id), built
// only when a label runs.
void RunNoticeHook(TBaseObject* runner, const char* label, TBaseObject* first, TBaseObject* second,
                   std::int32_t nMagicId) {
  if (label == nullptr || runner == nullptr) return;
  if (IPlayerCore* p = runner->PlayerCore()) p->FuncNpcCallArgs(label, HookArgs(first, second, nMagicId));
}

void LogHookError(const char* text, const std::exception* e) {
  if (e)
    OutErrorLog(text, *e);
  else
    OutErrorLog(text);
}

}  // namespace

TBaseObject* TBaseObject::SetNpcCallTypeInfo(TBaseObject* Target, TBaseObject* Hiter, std::int32_t nMagicId) {
  try {
    TBaseObject* rec = Hiter;
    if (Hiter->CheckMon() && combat::Live(Hiter->m_Master)) rec = Hiter->m_Master;
    rec->m_sByKillName = combat::PlayerOrHero(Target) ? Target->m_sCharName : FilterShowName(Target->m_sCharName);
    rec->m_btByKillRate = Target->CheckPlayer() ? 0 : (Target->CheckHero() ? 2 : 1);
    rec->m_sTargetFullName = Target->m_sCharName;
    rec->m_nLastSkillId = nMagicId;
    rec->m_Otherbject = Target;
    return rec;
  } catch (const std::exception& e) {
    LogHookError("[Exception] TBaseObject.SetNpcCallTypeInfo Error ", &e);
  }
  return nullptr;
}

void TBaseObject::ClearOtherbject(TBaseObject* Target) {
  if (combat::Live(Target)) Target->m_Otherbject = nullptr;
}

std::int64_t TBaseObject::AttackDamageFuncNpcCall(std::int64_t nDamage, TBaseObject* Hiter, std::int32_t nMagicId) {
  m_NoStruck = false;
  std::int64_t result = nDamage;
  if (!combat::Live(this) || !combat::Live(Hiter)) return result;
  TBaseObject* rec = nullptr;
  try {
    rec = SetNpcCallTypeInfo(this, Hiter, nMagicId);
    THookRun run;
    const std::string* extra = nullptr;  // the pet's name for a pet's label
    TBaseObject* m = Hiter->m_Master;
    if (HeroOfPlayer(Hiter)) {
      run = {Hiter, m, "@HeroAttackDamage"};
    } else if (combat::PlayerOrHero(Hiter)) {
      run = {Hiter, Hiter, "@AttackDamage"};
    } else if (Hiter->CheckPet() && IsPlayerChar(m)) {
      run = {m, m, "@AttackDamagePet"};
    } else if (IsPlayerChar(m)) {
      run = {m, m, "@AttackDamageBB"};
      extra = &Hiter->m_sCharName;
    } else if (combat::Live(m) && HeroOfPlayer(m)) {
      run = {m->m_Master, m->m_Master, "@HeroAttackDamageBB"};
    }
    result = RunDamageHook(run, this, Hiter, nMagicId, nDamage, extra);
    if (result == 0) m_NoStruck = true;
    ClearOtherbject(rec);
  } catch (const std::exception& e) {
    LogHookError("[Exception] TBaseObject.AttackDamageFuncNpcCall Error ", &e);
  }
  return result;
}

std::int64_t TBaseObject::StruckDamageFuncNpcCall(std::int64_t nDamage, TBaseObject* Hiter, std::int32_t nMagicId) {
  std::int64_t result = nDamage;
  if (!combat::Live(this) || !combat::Live(Hiter)) return result;
  try {
    TBaseObject* rec = SetNpcCallTypeInfo(Hiter, this, nMagicId);
    THookRun run;
    TBaseObject* m = m_Master;
    if (HeroOfPlayer(this)) {
      run = {this, m, "@HeroStruckDamage"};
    } else if (combat::PlayerOrHero(this)) {
      run = {this, this, "@StruckDamage"};
    } else if (IsPlayerChar(m) && !CheckPet()) {
      run = {m, m, "@StruckDamageBB"};
    } else if (IsPlayerChar(m)) {
      run = {m, m, nMagicId < 1 ? "@StruckOfPet" : "@MagicStruckOfPet"};
    } else if (combat::Live(m) && HeroOfPlayer(m)) {
      run = {m, m->m_Master, "@HeroStruckDamageBB"};
    }
    result = RunDamageHook(run, Hiter, this, nMagicId, nDamage);
    ClearOtherbject(rec);
  } catch (const std::exception& e) {
    LogHookError("[Exception] TBaseObject.StruckDamageFuncNpcCall Error ", &e);
  }
  return result;
}

void TBaseObject::AttackFuncNpcCall(std::int64_t, TBaseObject* Hiter, std::int64_t nMagicId64) {
  if (!combat::Live(this) || !combat::Live(Hiter)) return;
  const auto nMagicId = static_cast<std::int32_t>(nMagicId64);
  try {
    TBaseObject* rec = SetNpcCallTypeInfo(this, Hiter, nMagicId);
    TBaseObject* m = Hiter->m_Master;
    if (combat::PlayerOrHero(Hiter) && Hiter->PlayerCore()) Hiter->PlayerCore()->SetAttackTarget(this);
    TBaseObject* owner = nullptr;
    if (Hiter->CheckMon() || Hiter->CheckPet()) {
      if (IsPlayerChar(m))
        owner = m;
      else if (combat::Live(m) && HeroOfPlayer(m))
        owner = m->m_Master;
    }
    if (owner) owner->PlayerCore()->SetSlaveofLastHit(Hiter);
    const bool phys = AttackPhysical(nMagicId);
    TBaseObject* runner = nullptr;
    const char* label = nullptr;
    if (HeroOfPlayer(Hiter)) {
      runner = m;
      label = phys ? "@HeroAttack" : "@HeroMagicAttack";
    } else if (combat::PlayerOrHero(Hiter)) {
      runner = Hiter;
      label = phys ? "@Attack" : "@MagicAttack";
    } else if (Hiter->CheckPet() && IsPlayerChar(m)) {
      runner = m;
      label = "@AttackByPet";
    } else if (IsPlayerChar(m)) {
      runner = m;
      label = phys ? "@AttackPet" : "@MagicAttackPet";
    } else if (combat::Live(m) && HeroOfPlayer(m)) {
      runner = m->m_Master;
      label = phys ? "@HeroAttackPet" : "@HeroMagicAttackPet";
    }
    RunNoticeHook(runner, label, this, Hiter, nMagicId);
    ClearOtherbject(rec);
  } catch (const std::exception& e) {
    LogHookError("[Exception] TBaseObject.AttackFuncNpcCall Error ", &e);
  }
}

void TBaseObject::StruckFuncNpcCall(std::int64_t, TBaseObject* Hiter, std::int64_t nMagicId64) {
  if (!combat::Live(this) || !combat::Live(Hiter)) return;
  const auto nMagicId = static_cast<std::int32_t>(nMagicId64);
  try {
    TBaseObject* rec = SetNpcCallTypeInfo(Hiter, this, nMagicId);
    TBaseObject* m = m_Master;
    const bool phys = StruckPhysical(nMagicId);
    TBaseObject* runner = nullptr;
    const char* label = nullptr;
    if (HeroOfPlayer(this)) {
      runner = m;
      label = phys ? "@HeroStruck" : "@HeroMagicStruck";
    } else if (combat::PlayerOrHero(this)) {
      runner = this;
      label = phys ? "@Struck" : "@MagicStruck";
    } else if (CheckPet() && IsPlayerChar(m)) {
      runner = m;
      label = phys ? "@StruckDamagePet" : nullptr;
    } else if (IsPlayerChar(m)) {
      runner = m;
      label = phys ? "@StruckPet" : "@MagicStruckPet";
    } else if (combat::Live(m) && HeroOfPlayer(m)) {
      runner = m->m_Master;
      label = phys ? "@HeroStruckPet" : "@HeroMagicStruckPet";
    }
    RunNoticeHook(runner, label, Hiter, this, nMagicId);
    ClearOtherbject(rec);
  } catch (const std::exception& e) {
    LogHookError("[Exception] TBaseObject.StruckFuncNpcCall Error ", &e);
  }
}

}  // namespace quarn
