#pragma once
// What death, revival, drops and summoning need of the subsystems above the
// world: item definitions and boxes, the monster drop rolls, the drop
// limits, the game log, world announcements, monster creation, the ring
// magic, quests and guild fights (ICreatureDeathWorld, installed once at
// start-up); and the player's own part of a death or a drop
// (IPlayerDeathSide, reached through IPlayerCore::DeathSide). Every method
// has a body that does the least; the installed object overrides what its
// subsystems provide. Creatures are passed to scripts by their m_sUserID.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TBaseObject;
class TEnvirnoment;
class TCellCreature;
class TCellItem;
class TUserItem;
class TMonGenInfo;
class IDropKiller;
struct TDropMonster;

// What a drop reads of an item definition.
struct TDropStdItem {
  std::int32_t nIdx = 0;
  std::string Name;
  std::uint16_t StdMode = 0;
  std::uint32_t Shape = 0;
  std::uint32_t Looks = 0;
  std::int32_t Color = 0;
  std::int32_t JpColor = 0;
  std::int32_t AniCount = 0;
  std::uint32_t DuraMax = 0;
  bool bColorMask = false;
  std::int32_t InsureGold = 0, InsureType = 0;
  std::uint8_t btRecordLog = 0;
  bool boWorldNotice = false;  // property 13 in the definition's Article list
};

// One entry of a box's contents.
struct TBoxEntry {
  std::int32_t nItemIdx = 0;  // definition index
  std::int32_t nCount = 1;
  std::int32_t nArticle = 0;  // added value 1 of the items made
};

// Answer of the shared drop limits for one item name.
enum class TDropLimitAnswer { NoLimit, Allowed, Refused };

// One item record of the game log (TClientLogger.ItemUse).
struct TDropLogRec {
  std::int32_t nIdent = 0;  // LOG_BodyDrop 3103, LOG_Hum_Throw 3111, LOG_BagDrop 3101
  std::int64_t nMakeIndex = 0;
  std::int32_t nItemIdx = 0;
  std::int64_t nCount = 0;
  std::string sNote;
  std::string sMakeIndex;
  std::string sItemText;
  TBaseObject* Actor = nullptr;
  TBaseObject* Related = nullptr;  // the drop's owner (the killer), when on this thread
};
inline constexpr std::int32_t LOG_BagDropRec = 3101;
inline constexpr std::int32_t LOG_BodyDrop = 3103;
inline constexpr std::int32_t LOG_Hum_Throw = 3111;

class ICreatureDeathWorld {
 public:
  virtual ~ICreatureDeathWorld() = default;

  // ---- item tables ----
  virtual bool GetStdItem(std::int32_t wIndex, TDropStdItem& out);
  // The fragment set of an item: remaining amount, fragment definition,
  // count rule; false when it has none.
  virtual bool GetItemFragment(const TUserItem& item, std::int32_t& nRemain, std::int32_t& nFragIdx,
                               std::int32_t& nRule);
  // Takes nTake off the remaining amount (ChangeFragmentValue "-").
  virtual void ChangeFragmentValue(TUserItem& item, std::int32_t nTake);
  // A new instance of a definition with that stack count; nullptr when none.
  virtual std::unique_ptr<TUserItem> CopyToUserItemFromID(std::int32_t nIdx, std::int32_t nCount);
  // A box's contents for that gender and job; false when it cannot be listed.
  virtual bool GetBoxData(std::int32_t nBoxIdx, std::int32_t nCount, std::uint8_t btGender, std::uint8_t btJob,
                          std::vector<TBoxEntry>& out);
  virtual bool CheckBoxCanOpen(std::int32_t nItemIdx);
  virtual void RandomUpgradeItemEx(TUserItem& item, std::int32_t nKind);
  // Counts a drop of that name against the shared limits (under their lock).
  virtual TDropLimitAnswer TakeDropLimit(const std::string& sItemName);

  // ---- monster drop rolls (TUserEngine.MonGetRandomItems / Ex) ----
  virtual void RollMonsterDrops(TDropMonster& mon, IDropKiller* killer);

  // ---- game log, announcements ----
  virtual void ItemLog(const TDropLogRec& rec);
  virtual void GoldLog(TBaseObject* player, std::int64_t nAmount, std::int64_t nLeft, const std::string& sNote);
  virtual void BossDie(TBaseObject* boss, TBaseObject* killer);
  // A player's death (killer: the last hitter, nullptr when none).
  virtual void HumDie(TBaseObject* player, TBaseObject* killer);
  // TUserEngine.SendWorldMsg: a coded text to every player.
  virtual void SendWorldMsg(const std::string& sText);

  // ---- monsters, NPCs, quests, guilds ----
  // TMonManage.RegenMonsterByName on the map; the monster is placed on it.
  // owner: the summoner (nullptr: none).
  virtual TBaseObject* RegenMonsterByName(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY,
                                          const std::string& sName, TBaseObject* owner);
  // The spawn entry of a dying monster (m_MonGen): restarts its refresh
  // timer in die-refresh mode, shows its dead effect (TNpcManage.AddDeadEffect)
  // and sets the monster's m_NoDropItemPoint.
  virtual void MonGenDeath(TBaseObject* mon);
  virtual void SaveHeroRcd(TBaseObject* hero);
  virtual TBaseObject* PlayerByAccount(const std::string& sAccount);
  virtual TBaseObject* PlayerByName(const std::string& sName);
  // The quest NPC's Click for a player.
  virtual void QuestClick(TCellCreature* npc, TBaseObject* player);

  // ---- the ring magic (g_SpRingMagic) ----
  virtual std::int64_t GetRingCD(TBaseObject* obj, std::int32_t nMagic);
  virtual bool RingMagicRelive(TBaseObject* obj);
  virtual void SendReliveResisTime(TBaseObject* obj, std::int32_t nSeconds);
};

// The installed object (a default one until one is installed).
ICreatureDeathWorld& CreatureDeathWorld();
// nullptr puts the default back. Set before world threads run.
void SetCreatureDeathWorld(ICreatureDeathWorld* world);

// The player's own part of a death, a drop or a summon (TPlayObject fields
// and operations the creature core cannot see).
class IPlayerDeathSide {
 public:
  virtual ~IPlayerDeathSide() = default;
  // Kill records of a killer.
  virtual void SetKillMon(const std::string& /*sName*/, std::int32_t /*nX*/, std::int32_t /*nY*/,
                          std::int32_t /*nLevel*/) {}
  virtual void SetGroupKillMonName(const std::string& /*sName*/) {}
  // A killed slave's name and its master's name; an empty text leaves its record.
  virtual void SetKillSlave(const std::string& /*sSlave*/, const std::string& /*sMaster*/) {}
  virtual void SetParamBaseObj(TBaseObject* /*obj*/) {}
  virtual void GainExp(std::int64_t /*nExp*/, TBaseObject* /*victim*/, bool /*boPet*/) {}
  // The group: its owner's name (empty without an owned group) and members.
  virtual std::string GroupOwnerName() { return {}; }
  virtual std::vector<std::string> GroupMemberNames() { return {}; }
  // A slave of this master died, was summoned or betrayed.
  virtual void SetSlavebbName(const std::string& /*sName*/) {}
  virtual void SetMobTreacheryName(const std::string& /*sName*/) {}
  virtual bool BBAttackMasterHit() const { return false; }
  // The anti-drop charm in worn slot 60 (nullptr: empty) and its removal.
  virtual TUserItem* SpEquipItem() { return nullptr; }
  virtual void DelSpEquipItem() {}
  virtual void SendDelItems(const TUserItem& /*item*/) {}
  virtual void SendUpdateItem(const TUserItem& /*item*/) {}
  // Money (IncGold / DecGold, with the client and the gold log).
  virtual bool IncGold(std::uint64_t /*nGold*/, const std::string& /*sReason*/) { return false; }
  virtual bool DecGold(std::uint64_t /*nGold*/, const std::string& /*sReason*/) { return false; }
  // The pick items of the drop hooks.
  virtual void IniPickDropInfo(const TUserItem& /*item*/) {}
  virtual void ClearPickItems() {}
  // Insurance fields while the insurance hook runs.
  virtual void SetInsure(std::int32_t /*nCount*/, std::int32_t /*nType*/, std::int32_t /*nGold*/,
                         const std::string& /*sName*/) {}
  virtual void SetIsInsure() {}
  // Map events of a scattered item.
  virtual void SetScatterItem(const std::string& /*sName*/, std::int32_t /*nX*/, std::int32_t /*nY*/) {}
  virtual void CheckMapEvent(std::int32_t /*nEvent*/) {}
  // Revival.
  virtual void SetHorseState(bool /*boOn*/) {}
  virtual bool RunReAliveFrmMapFlag() { return false; }
  virtual void ItemDamageRevivalRing() {}
  virtual void KuafuSendReAlive() {}
  // Run loop: home point, trade partner, pets.
  virtual void GetHomePoint() {}
  virtual TBaseObject* DealCreat() { return nullptr; }
  virtual void ClearDealCreat() {}
  virtual void RetractAllPets() {}
  // After an ability recalculation of the tick: a player sends its
  // abilities to its client (SendAbility), a hero to its owner.
  virtual void SendAbilityAfterRecalc() {}
  // The end of a slowing poison: the saved hit, run and walk intervals come
  // back (when a run interval was saved) and RM_SPEED tells the viewers.
  virtual void RestoreSlowedIntervals() {}
  // The end of a slowed hit: the saved hit interval comes back.
  virtual void RestoreSlowedHitInterval() {}
};

}  // namespace quarn
