// The soul doll (160): the caster makes a doll bound to its target, and
// damage dealt to the doll is passed on to the target. The doll holds the
// target and the caster by identity handles: a freed one reads as none.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/TextTemplate.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

constexpr std::int32_t kDollSkill = 160;
constexpr std::int64_t kDollRoyaltySec = 864000;  // ten days
constexpr TMsgType kDollMsgType = t_System;

void DollTell(TBaseObject* c, const std::string& s, TMsgType type) {
  if (IPlayerCore* p = c->PlayerCore()) p->SysMsg(s, c_Red, type);
}

// Step 3: the caster's earlier dolls go. Every entry leaves the list (a
// freed or dead one too, or no new doll could be made); live ones vanish.
void DollsRemove(TBaseObject* c) {
  auto& list = c->m_MiHunMonList;
  for (std::size_t i = list.size(); i-- > 0;) {
    TBaseObject* d = list[i];
    list.erase(list.begin() + static_cast<long>(i));
    if (spell::Live(d)) d->MakeGhost();
  }
}

// Step 3 of the pass-on, on the bound target's own thread: the target
// loses `a` HP; the caster (on `callerPool`, the doll's thread) is told.
void DollHurt(TBaseObject* t, const TObjNodeInfor& hiter, const TObjNodeInfor& caster, std::int64_t a,
              const std::string& text, TThreadPool* callerPool) {
  if (!spell::Live(t)) return;
  if (TBaseObject* h = CretFromIdent(hiter); spell::Live(h)) t->SetLastHiter(h);
  const std::int64_t before = t->Abil().GetHP();
  const std::int64_t after = std::max<std::int64_t>(before - a, 0);
  t->Abil().SetHp(after);
  if (before == 0) return;
  t->HealthSpellChanged(1, before - after, 1);
  auto tell = [caster, text] {
    TBaseObject* c = CretFromIdent(caster);
    if (spell::Live(c)) DollTell(c, text, kDollMsgType);
  };
  if (callerPool == nullptr || TThreadPool::CurrentPool() == callerPool)
    tell();
  else
    callerPool->Async(tell);
}

}  // namespace

bool TMagicManager::CurseDoll(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic) {
  return spell::Guard("CurseDoll", false, [&] {
    if (!spell::CastReady(PlayObject, UserMagic)) return false;
    if (!spell::Live(avTarg) || avTarg->m_boGhost || avTarg->m_boDeath) return false;
    TBaseObject* c = PlayObject;
    if (const std::int32_t n = spell::S(kDollSkill, 5, 3); n > 0) {
      std::int32_t idx = 0;
      std::uint8_t shape = 0;
      if (!CheckAmulet(c, n, 1, idx, shape, avTarg, 0)) {
        DollTell(c, "需要佩带《护身符》才能使用", t_Hint);
        return false;
      }
    }
    DollsRemove(c);
    const std::int32_t L = UserMagic->btLevel;
    std::int64_t p = 0;
    if (spell::S(kDollSkill, 5, 0) == 1)
      p = spell::S(kDollSkill, 2, L);
    else
      p = (static_cast<std::int64_t>(L) + 1) *
          std::max<std::int64_t>(1, static_cast<std::int64_t>(c->Abil().GetLevel()) - avTarg->Abil().GetLevel() + 10);
    if (!(GameRandom(100) <= p)) return false;
    const std::int64_t hp =
        spell::S(kDollSkill, 5, 1) == 1 ? spell::S(kDollSkill, 5, 2) : avTarg->Abil().GetMaxHP();
    const std::int64_t D = spell::S(kDollSkill, 1, L);
    const std::string name = spell::SText(kDollSkill, 5, 5);
    TBaseObject* doll = c->MakeMon(name, kDollRoyaltySec, UserMagic->wMagIdx, hp, true);
    if (!spell::Live(doll)) {
      c->RecallSlave(name);
      return false;
    }
    DollTell(c, FormatTemplate("迷魂大法: 持续时间=%d秒", D), kDollMsgType);
    doll->m_MonSkillID = UserMagic->wMagIdx;
    doll->m_DisappearTime = static_cast<std::uint64_t>(std::max<std::int64_t>(GetUnixTime() + D, 0));
    doll->m_CanTransfer = true;
    doll->m_TransferCret = avTarg->FStru;
    doll->m_RecallCret = c->FStru;
    doll->m_boStickMode = true;
    doll->m_boNoRetBlood = true;
    doll->m_boNoItem = true;
    doll->m_RecallCretX = c->m_nCurrX;
    doll->m_RecallCretY = c->m_nCurrY;
    c->Msg().SendDefMessage(SM_DOGDIE, 1, 1, doll->m_MonSkillID, 0, "");
    return true;
  });
}

void TMagicManager::ClacCurseDoll(TBaseObject* avCret, TBaseObject* avHiter, std::int64_t avDam) {
  if (!spell::Live(avCret) || !avCret->m_CanTransfer || !spell::Live(avHiter)) return;
  TBaseObject* t = CretFromIdent(avCret->m_TransferCret);
  TBaseObject* c = CretFromIdent(avCret->m_RecallCret);
  if (!spell::Live(t) || !spell::Live(c) || !c->CheckPlayer()) return;
  IPlayerCore* cp = c->PlayerCore();
  std::uint8_t lv = 0;
  if (cp == nullptr || !cp->LearnedMagicLevel(kDollSkill, lv)) return;
  std::int64_t a = avDam;
  if (avHiter == c) {
    a = spell::S(kDollSkill, 3, lv) * avDam / 100;
    if (a < 0) a = 1;
  } else if (c->IsProperFriend(avHiter)) {
    a = spell::S(kDollSkill, 4, lv) * avDam / 100;
    const std::int32_t d = spell::Chebyshev(avHiter->m_nCurrX, avHiter->m_nCurrY, avCret->m_nCurrX, avCret->m_nCurrY);
    if (d > spell::S(kDollSkill, 5, 4)) a = 0;
  }
  if (a <= 0) return;
  const std::string text =
      FormatTemplate("迷魂大法: %s 传递给 %s [伤害=%d]", avHiter->m_sCharName, avCret->m_sCharName, a);
  // The bound target belongs to its own map's world thread: the hit is
  // carried out there (at once when that is this thread).
  const TObjNodeInfor hiter = avHiter->FStru, caster = c->FStru;
  TThreadPool* pool = TThreadPool::CurrentPool();
  t->RunOnOwnerThread(
      [hiter, caster, a, text, pool](TBaseObject* o) { DollHurt(o, hiter, caster, a, text, pool); });
}

}  // namespace quarn
