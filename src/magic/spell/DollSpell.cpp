// The soul doll (160): the caster makes a doll bound to its target, and
// damage dealt to the doll is passed on to the target. The doll holds the
// target and the caster by identity handles: a freed one reads as none.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/TextTemplate.h"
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
// loses `a` HP; the caster is told on its own thread.
void DollHurt(TBaseObject* t, const TObjNodeInfor& hiter, const TObjNodeInfor& caster, std::int64_t a,
              const std::string& text) {
  if (!spell::Live(t)) return;
  if (TBaseObject* h = CretFromIdent(hiter); spell::Live(h)) t->SetLastHiter(h);
  const std::int64_t before = t->Abil().GetHP();
  const std::int64_t after = std::max<std::int64_t>(before - a, 0);
  t->Abil().SetHp(after);
  if (before == 0) return;
  t->HealthSpellChanged(1, before - after, 1);
  if (TBaseObject* c = CretFromIdent(caster); spell::Live(c))
    c->RunOnOwnerThread([text](TBaseObject* o) { DollTell(o, text, kDollMsgType); });
}

// What the doll's thread knows of one hit on the doll: the hitter (and
// whether it is the caster), its distance to the doll (kDollOutOfReach
// when another thread owns the hitter), the damage and the names.
constexpr std::int32_t kDollOutOfReach = INT32_MAX;
struct TDollHit {
  TObjNodeInfor hiter, caster, target;
  bool byCaster = false;
  std::int32_t distance = kDollOutOfReach;
  std::int64_t damage = 0;
  std::string hiterName, dollName;
};

// Steps 1 and 2 of the pass-on, on the caster's own thread: the share by
// the caster's skill level and its relation to the hitter (a hitter that
// another thread owns is no friend it can see); then the target's part.
void DollPassOn(TBaseObject* c, const TDollHit& hit) {
  IPlayerCore* cp = c->PlayerCore();
  std::uint8_t lv = 0;
  if (cp == nullptr || !cp->LearnedMagicLevel(kDollSkill, lv)) return;
  std::int64_t a = hit.damage;
  if (hit.byCaster) {
    a = spell::S(kDollSkill, 3, lv) * hit.damage / 100;
    if (a < 0) a = 1;
  } else if (TBaseObject* h = CretFromIdent(hit.hiter);
             spell::Live(h) && h->IsOnOwnerThread() && c->IsProperFriend(h)) {
    a = spell::S(kDollSkill, 4, lv) * hit.damage / 100;
    if (hit.distance > spell::S(kDollSkill, 5, 4)) a = 0;
  }
  if (a <= 0) return;
  TBaseObject* t = CretFromIdent(hit.target);
  if (!spell::Live(t)) return;
  const std::string text = FormatTemplate("迷魂大法: %s 传递给 %s [伤害=%d]", hit.hiterName, hit.dollName, a);
  // The bound target belongs to its own map's world thread: the hit is
  // carried out there (at once when that is this thread).
  t->RunOnOwnerThread([hiter = hit.hiter, caster = hit.caster, a, text](TBaseObject* o) {
    DollHurt(o, hiter, caster, a, text);
  });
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
  // Read here, on the doll's thread; the caster's part runs on the caster's.
  TDollHit hit;
  hit.hiter = avHiter->FStru;
  hit.caster = c->FStru;
  hit.target = t->FStru;
  hit.byCaster = avHiter == c;
  if (avHiter->IsOnOwnerThread())
    hit.distance = spell::Chebyshev(avHiter->m_nCurrX, avHiter->m_nCurrY, avCret->m_nCurrX, avCret->m_nCurrY);
  hit.damage = avDam;
  hit.hiterName = avHiter->IsOnOwnerThread() ? avHiter->m_sCharName : std::string();
  hit.dollName = avCret->m_sCharName;
  c->RunOnOwnerThread([hit](TBaseObject* caster) { DollPassOn(caster, hit); });
}

}  // namespace quarn
