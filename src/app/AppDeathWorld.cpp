// What death, drops and summoning need above the world, answered by the
// running process: item definitions and boxes from the item manager, the
// monster drop rolls of the user engine's services, monsters from the map's
// monster manager, players from the user engine, and the item log of the
// log link. Whatever has no subsystem yet keeps the default answer (logged
// once by ICreatureDeathWorld).
#include <cctype>
#include <memory>
#include <string>

#include "engine/drops/MonDrops.h"
#include "foundation/Clock.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/records/UserItem.h"
#include "items/bag/BagOwner.h"
#include "items/boxes/BoxItems.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/host/ItemParts.h"
#include "magic/spell/SpRingMagic.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonGenInfo.h"
#include "monsters/NpcManage.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureDeathServices.h"

namespace quarn {

void AppGuildTeamFight(TBaseObject* dead, TBaseObject* attacker);  // AppGuilds.cpp

namespace {

// Property 13 in a definition's Article list (numbers apart by any
// non-digit) puts its drops in the world announcement.
bool ArticleHas(const std::string& s, int n) {
  int cur = -1;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    const bool digit = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
    if (digit) {
      cur = (cur < 0 ? 0 : cur * 10) + (s[i] - '0');
      if (cur > 1000000) cur = 1000000;
    } else {
      if (cur == n) return true;
      cur = -1;
    }
  }
  return false;
}

TBaseObject* AsCreature(IEnginePlayer* p) {
  TPlayObject* o = p ? p->AsPlayObject() : nullptr;
  return o;
}

class TAppDeathWorld final : public ICreatureDeathWorld {
 public:
  explicit TAppDeathWorld(IEngineLinks& links) : m_links(links) {}

  bool GetStdItem(std::int32_t wIndex, TDropStdItem& out) override {
    const TItemMagange* m = ItemManager();
    const TItem* it = m ? m->GetItem(wIndex) : nullptr;
    if (!it) return false;
    out.nIdx = it->nIdx;
    out.Name = it->Name;
    out.StdMode = it->StdMode;
    out.Shape = it->Shape;
    out.Looks = it->Looks;
    out.Color = it->Color;
    out.JpColor = it->JpColor;
    out.AniCount = it->AniCount;
    out.DuraMax = it->DuraMax;
    out.bColorMask = it->bColorMask;
    out.InsureGold = it->InsureGold;
    out.InsureType = it->InsureType;
    out.btRecordLog = it->btRecordLog;
    out.boWorldNotice = ArticleHas(it->Article, 13);
    return true;
  }
  std::unique_ptr<TUserItem> CopyToUserItemFromID(std::int32_t nIdx, std::int32_t nCount) override {
    const TItemMagange* m = ItemManager();
    auto item = std::make_unique<TUserItem>();
    if (!m || !m->CopyToUserItemFromID(nIdx, *item, true)) return nullptr;
    item->SetnOverLap(nCount);
    return item;
  }
  bool GetBoxData(std::int32_t nBoxIdx, std::int32_t nCount, std::uint8_t btGender, std::uint8_t btJob,
                  std::vector<TBoxEntry>& out) override {
    const TItemMagange* m = ItemManager();
    std::vector<TBoxItemInfo> list;
    if (!m || !m->GetBoxData(nBoxIdx, nCount, btGender, btJob, list)) return false;
    out.clear();
    for (const TBoxItemInfo& e : list)
      out.push_back({static_cast<std::int32_t>(e.nItemID), e.nCount < 1 ? 1 : e.nCount, e.nArticle});
    return true;
  }
  bool CheckBoxCanOpen(std::int32_t nItemIdx) override {
    const TItemMagange* m = ItemManager();
    return m && m->CheckBoxCanOpen(nItemIdx);
  }
  void RandomUpgradeItemEx(TUserItem& item, std::int32_t nKind) override {
    ItemDropHost().RandomUpgradeItemEx(item, nKind);
  }
  void RollMonsterDrops(TDropMonster& mon, IDropKiller* killer) override {
    TUserEngineServices* s = m_links.Services();
    if (!s) return ICreatureDeathWorld::RollMonsterDrops(mon, killer);
    if (s->Drops.IsUseNewItemDrop())
      s->Drops.MonGetRandomItemsEx(mon, killer);
    else
      s->Drops.MonGetRandomItems(mon, killer);
  }
  void ItemLog(const TDropLogRec& rec) override {
    TItemLogRec r;
    r.nIdent = rec.nIdent;
    r.Actor = rec.Actor;
    r.nMakeIndex = rec.nMakeIndex;
    r.nItemIdx = rec.nItemIdx;
    r.nCount = rec.nCount;
    r.sReason = rec.sNote;
    r.sMakeIndex = rec.sMakeIndex;
    r.sItemText = rec.sItemText;
    WriteItemLog(r);
  }
  TBaseObject* RegenMonsterByName(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY, const std::string& sName,
                                  TBaseObject* owner) override {
    TMonManage* mm = MonManageOf(envir);
    if (!mm) return nullptr;
    TBaseObject* const holder = owner;
    return mm->RegenMonsterByName(nX, nY, sName, false, owner ? static_cast<std::int8_t>(owner->m_btDirection) : 0,
                                  owner ? &holder : nullptr);
  }
  void MonGenDeath(TBaseObject* mon) override {
    TMonGenInfo* gen = mon ? mon->m_MonGen : nullptr;
    if (!gen) return;
    if (gen->bDieModeRefresh) gen->dwStartTick = GetTickCount64();
    if (gen->nEffectId > 0) {
      if (TNpcManage* npcs = NpcManageOf(mon->m_PEnvir)) npcs->AddDeadEffect(mon->m_sCharName, *gen);
      mon->m_NoDropItemPoint = {gen->nDeadEffectX, gen->nDeadEffectY};
    }
  }
  std::int64_t GetRingCD(TBaseObject* obj, std::int32_t nRingId) override {
    return g_SpRingMagic.GetRingCD(obj, nRingId);
  }
  bool RingMagicRelive(TBaseObject* obj) override { return g_SpRingMagic.RingMagicRelive(obj); }
  void SendReliveResisTime(TBaseObject* obj, std::int32_t nSeconds) override {
    g_SpRingMagic.SendReliveResisTime(obj, nSeconds);
  }
  // Team-fight counters of the dead player's and the killer's guilds.
  void GuildTeamFight(TBaseObject* dead, TBaseObject* attacker) override { AppGuildTeamFight(dead, attacker); }
  TBaseObject* PlayerByAccount(const std::string& sAccount) override {
    TUserEngine* u = m_links.Users();
    return u ? AsCreature(u->GetPlayObject(sAccount)) : nullptr;
  }
  TBaseObject* PlayerByName(const std::string& sName) override {
    TUserEngine* u = m_links.Users();
    return u ? AsCreature(u->GetPlayObjectFromName(sName)) : nullptr;
  }

 private:
  IEngineLinks& m_links;
};

}  // namespace

// Installs the process's answers for the creature core's death and drops;
// the returned object uninstalls them when it goes.
std::shared_ptr<void> InstallAppDeathWorld(IEngineLinks& links) {
  auto* w = new TAppDeathWorld(links);
  SetCreatureDeathWorld(w);
  return std::shared_ptr<void>(w, [](void* p) {
    SetCreatureDeathWorld(nullptr);
    delete static_cast<TAppDeathWorld*>(p);
  });
}

}  // namespace quarn
