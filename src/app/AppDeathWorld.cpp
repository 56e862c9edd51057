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
#include "foundation/files/SideLists.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "links/gamelog/ClientLogger.h"
#include "links/gamelog/LogIdents.h"
#include "items/exabil/ItemExAbil.h"
#include "player/PlayScriptHost.h"
#include "world/thread/WorldNpc.h"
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
#include "world/maps/CellObject.h"
#include "world/maps/EnvirServices.h"

namespace quarn {

void AppSaveHeroAtDeath(TBaseObject* hero);  // AppHeroes.cpp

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
  void SaveHeroRcd(TBaseObject* hero) override { AppSaveHeroAtDeath(hero); }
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
    // What the box gives, as every receiver of a box hands it out.
    if (!m || !m->GetBoxGive(nBoxIdx, nCount, btGender, btJob, list)) return false;
    out.clear();
    for (const TBoxItemInfo& e : list) out.push_back({static_cast<std::int32_t>(e.nItemID), e.nCount, e.nArticle});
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
    r.Related = rec.Related;
    WriteItemLog(r);
  }
  // The death's gold record (gold, currency 1), the boss's and the
  // player's death records of the game log.
  void GoldLog(TBaseObject* player, std::int64_t nAmount, std::int64_t nLeft, const std::string& sNote) override {
    if (TClientLogger* l = g_Quarnlog.load()) l->GoldUse(1, LogObjOf(player), 0, nAmount, nLeft, "-", sNote, {}, "");
  }
  void BossDie(TBaseObject* boss, TBaseObject* killer) override {
    if (TClientLogger* l = g_Quarnlog.load()) l->BossDie(boss, killer);
  }
  void HumDie(TBaseObject* player, TBaseObject* killer) override {
    if (TClientLogger* l = g_Quarnlog.load()) l->HumDie(LOG_Hum_Die, player, killer);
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
  // The blessing group of an item picked by a death drop: remaining
  // amount, fragment definition and count rule (reading it leaves an empty
  // group on an item without one, as the item layer's reads do).
  bool GetItemFragment(const TUserItem& item, std::int32_t& nRemain, std::int32_t& nFragIdx,
                       std::int32_t& nRule) override {
    TItemExtAbilObj* g = g_ItemExAbil().GetItemFragment(const_cast<TUserItem&>(item), false);
    if (!g) return false;
    auto value = [g](int i) {
      auto* a = g->Attrs.At<TExAbilRecObj>(i);
      return a ? a->nValue : 0;
    };
    nRemain = value(0);
    nFragIdx = value(1);
    nRule = value(2);
    return true;
  }
  void ChangeFragmentValue(TUserItem& item, std::int32_t nTake) override {
    g_ItemExAbil().ChangeFragmentValue(item, '-', 0, nTake);
  }
  // The shared drop limits of MonDropLimitList.txt: below its limit an item
  // counts one more drop, at the limit one more refused drop.
  TDropLimitAnswer TakeDropLimit(const std::string& sItemName) override {
    TSideLists* lists = ServiceSideLists();
    if (!lists) return TDropLimitAnswer::NoLimit;
    TDropLimitAnswer answer = TDropLimitAnswer::NoLimit;
    lists->WithMonDrop(sItemName, [&answer](TMonDrop& d) {
      if (d.nDropCount < d.nCountLimit) {
        ++d.nDropCount;
        answer = TDropLimitAnswer::Allowed;
      } else {
        if (d.nNoDropCount < INT32_MAX) ++d.nNoDropCount;
        answer = TDropLimitAnswer::Refused;
      }
    });
    return answer;
  }
  // The server-wide notice of an announced drop (its JSON text, coded here).
  void SendWorldMsg(const std::string& sText) override {
    if (TUserEngine* u = m_links.Users()) u->SendWorldMsg(EncodeString(sText));
  }
  // A kill on a map-quest map runs the quest NPC for the player (on the
  // player's own thread, where the death code calls this).
  void QuestClick(TCellCreature* npc, TBaseObject* player) override {
    auto* n = dynamic_cast<IWorldNpc*>(npc);
    auto* p = dynamic_cast<TPlayObject*>(player);
    if (n && p && ValidNpc(n)) PlayerScriptHost().Click(n, p);
  }
  // Team-fight counters of the dead player's and the killer's guilds.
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
  // The maps' clearing by item name reads the definitions' names.
  EnvirServices().StdItemName = [](TCellItem* item) -> std::string {
    const TItemMagange* m = ItemManager();
    if (!item) return std::string();
    // Gold on the ground has no item object: its own name.
    if (!item->ItemObj || !m) return item->Name;
    return m->GetStdItemName(item->ItemObj->GetwIndex());
  };
  return std::shared_ptr<void>(w, [](void* p) {
    EnvirServices().StdItemName = nullptr;
    SetCreatureDeathWorld(nullptr);
    delete static_cast<TAppDeathWorld*>(p);
  });
}

}  // namespace quarn
