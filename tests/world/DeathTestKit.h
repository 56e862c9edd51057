#pragma once
// Doubles for death, drops and slaves: the services above the world (item
// definitions, boxes, fragments, drop limits, the game log, monster
// creation) and a player that records its part of a death.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CreatureTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "engine/drops/MonDrops.h"
#include "foundation/records/UserItem.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureDeathServices.h"

namespace quarn::test {

// Keeps the settings as a test found them.
struct ConfigGuard {
  // The copy is taken when the guard is constructed, so changes made before that survive it.
  TGameConfig saved = *g_DataConfig.Get();
  ~ConfigGuard() {
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }
  template <class F>
  void Set(F&& f) {
    g_DataConfig.Modify(std::forward<F>(f));
  }
};

class FakeDeathWorld : public ICreatureDeathWorld {
 public:
  // The registration is one global pointer: a second instance replaces the first, and destroying
  // either leaves no service registered.
  FakeDeathWorld() { SetCreatureDeathWorld(this); }
  ~FakeDeathWorld() override { SetCreatureDeathWorld(nullptr); }

  // An index without an entry here is an unknown item: GetStdItem returns false and
  // CopyToUserItemFromID returns null.
  std::map<std::int32_t, TDropStdItem> defs;
  struct Frag {
    std::int32_t remain, idx, rule;
  };
  std::map<std::int64_t, Frag> frags;  // by make index
  std::map<std::int32_t, std::vector<TBoxEntry>> boxes;
  std::map<std::string, std::pair<int, int>> limits;  // name -> (dropped, limit)
  std::vector<TDropLogRec> logs;
  std::vector<std::string> worldMsgs, goldLogs;
  std::vector<std::string> quests;
  // Stays empty unless a test sets it, and then a monster's drop roll yields nothing. The killer
  // is passed on unchanged and can be null.
  std::function<void(TDropMonster&, IDropKiller*)> roll;
  std::function<TBaseObject*(TEnvirnoment*, int, int, const std::string&)> regen;
  int bossDies = 0;
  std::vector<std::pair<TBaseObject*, TBaseObject*>> humDies;  // (player, killer)
  std::map<std::string, TBaseObject*> players;  // by name

  // Calling it again for the same index rewrites these fields and keeps the others. Index 7 gets
  // Looks 107. The returned reference stays valid while more definitions are added, since map
  // nodes do not move.
  TDropStdItem& Def(std::int32_t idx, const std::string& name, std::uint16_t stdMode = 5, std::uint32_t shape = 0) {
    TDropStdItem& d = defs[idx];
    d.nIdx = idx;
    d.Name = name;
    d.StdMode = stdMode;
    d.Shape = shape;
    d.Looks = 100 + static_cast<std::uint32_t>(idx);
    d.DuraMax = 10;
    return d;
  }

  bool GetStdItem(std::int32_t w, TDropStdItem& out) override {
    auto it = defs.find(w);
    if (it == defs.end()) return false;
    out = it->second;
    return true;
  }
  bool GetItemFragment(const TUserItem& item, std::int32_t& r, std::int32_t& i, std::int32_t& rule) override {
    auto it = frags.find(item.GetMakeIndex());
    if (it == frags.end()) return false;
    r = it->second.remain;
    i = it->second.idx;
    rule = it->second.rule;
    return true;
  }
  // An item without a record gets a zeroed one first, so taking 3 leaves remain at -3 and
  // GetItemFragment finds it from then on.
  void ChangeFragmentValue(TUserItem& item, std::int32_t n) override { frags[item.GetMakeIndex()].remain -= n; }
  // The caller owns the new item. Its make index is not set here, unlike items made by
  // DeathCreature::Bag.
  std::unique_ptr<TUserItem> CopyToUserItemFromID(std::int32_t idx, std::int32_t count) override {
    if (!defs.count(idx)) return nullptr;
    auto u = std::make_unique<TUserItem>();
    u->SetwIndex(idx);
    u->SetnOverLap(count);
    return u;
  }
  // Only the box number selects the entries; the other arguments are ignored, and out is untouched
  // when the box is unknown.
  bool GetBoxData(std::int32_t box, std::int32_t, std::uint8_t, std::uint8_t, std::vector<TBoxEntry>& out) override {
    auto it = boxes.find(box);
    if (it == boxes.end()) return false;
    out = it->second;
    return true;
  }
  // A box listed with no entries still counts as one that can open.
  bool CheckBoxCanOpen(std::int32_t idx) override { return boxes.count(idx) != 0; }
  void RandomUpgradeItemEx(TUserItem&, std::int32_t) override {}
  // With limits at (0, 2) two calls are Allowed and the third is Refused, leaving the count at 2.
  // A name not listed has no limit and is not counted.
  TDropLimitAnswer TakeDropLimit(const std::string& name) override {
    auto it = limits.find(name);
    if (it == limits.end()) return TDropLimitAnswer::NoLimit;
    if (it->second.first >= it->second.second) return TDropLimitAnswer::Refused;
    ++it->second.first;
    return TDropLimitAnswer::Allowed;
  }
  void RollMonsterDrops(TDropMonster& mon, IDropKiller* killer) override {
    if (roll) roll(mon, killer);
  }
  void ItemLog(const TDropLogRec& rec) override { logs.push_back(rec); }
  // One string per call: amount 50 with 150 left and note "x" is stored as "50/150/x".
  void GoldLog(TBaseObject*, std::int64_t amount, std::int64_t left, const std::string& note) override {
    goldLogs.push_back(std::to_string(amount) + "/" + std::to_string(left) + "/" + note);
  }
  void BossDie(TBaseObject*, TBaseObject*) override { ++bossDies; }
  void HumDie(TBaseObject* p, TBaseObject* k) override { humDies.push_back({p, k}); }
  void SendWorldMsg(const std::string& s) override { worldMsgs.push_back(s); }
  TBaseObject* RegenMonsterByName(TEnvirnoment* e, std::int32_t x, std::int32_t y, const std::string& n,
                                  TBaseObject*) override {
    // The kit neither keeps nor frees the creature the hook returns, so the test must own it.
    return regen ? regen(e, x, y, n) : nullptr;
  }
  void MonGenDeath(TBaseObject*) override {}
  void SaveHeroRcd(TBaseObject*) override {}
  TBaseObject* PlayerByName(const std::string& n) override {
    auto it = players.find(n);
    return it == players.end() ? nullptr : it->second;
  }
  void QuestClick(TCellCreature*, TBaseObject* p) override { quests.push_back(p->m_sCharName); }
  std::int64_t GetRingCD(TBaseObject*, std::int32_t) override { return ringCD; }
  bool RingMagicRelive(TBaseObject* o) override {
    ++ringRelives;
    // A fixed HP of 7 lets a test tell that this revival ran.
    o->Abil().SetHp(7);
    return true;
  }
  std::int64_t ringCD = 1;
  int ringRelives = 0;
};

// A player object's recorded part of deaths, drops and summons.
class DeathPlayer : public FakePlayer, public IPlayerDeathSide {
 public:
  IPlayerDeathSide* DeathSide() override { return this; }
  bool FuncNpcCallByStop(const std::string& l, const std::vector<std::string>& /*args*/) override {
    // Recorded whether or not the label stops anything, in the same list as FuncNpcCallArgs, so
    // the order across both kinds of call is kept.
    calls.push_back(l);
    return stopLabels.count(l) != 0;
  }
  void FuncNpcCallArgs(const std::string& l, const std::vector<std::string>&) override { calls.push_back(l); }

  void SetKillMon(const std::string& n, std::int32_t, std::int32_t, std::int32_t) override { killMon = n; }
  void SetKillSlave(const std::string& s, const std::string& m) override {
    // An empty argument keeps the earlier value, so the two names may arrive in separate calls.
    if (!s.empty()) killSlave = s;
    if (!m.empty()) killSlaveMaster = m;
  }
  void GainExp(std::int64_t e, TBaseObject*, bool pet) override {
    // Experience adds up over calls, while the pet flag shows only the last one.
    exp += e;
    expWithPet = pet;
  }
  void SetSlavebbName(const std::string& n) override { slavebb = n; }
  // Lends the charm, or null when there is none; the pointer dies with DelSpEquipItem.
  TUserItem* SpEquipItem() override { return charm.get(); }
  void DelSpEquipItem() override { charm.reset(); }
  void SendDelItems(const TUserItem&) override { ++delItems; }
  void SendUpdateItem(const TUserItem&) override { ++updates; }
  bool IncGold(std::uint64_t n, const std::string&) override {
    if (self) self->m_nGold += n;
    return true;
  }
  bool DecGold(std::uint64_t n, const std::string&) override {
    // Checked before subtracting, so a refusal changes nothing: with 100 gold, taking 150 returns
    // false, leaves 100 and does not raise decGolds.
    if (!self || self->m_nGold < n) return false;
    self->m_nGold -= n;
    ++decGolds;
    return true;
  }
  void SetInsure(std::int32_t c, std::int32_t, std::int32_t, const std::string&) override { insure = c; }
  void SetIsInsure() override { isInsure = true; }
  void ItemDamageRevivalRing() override { ++ringDamage; }
  void SetMobTreacheryName(const std::string& n) override { treachery = n; }
  bool BBAttackMasterHit() const override { return attackMasterHit; }

  // Set by the DeathCreature constructor and not owned. While it is null, IncGold accepts without
  // storing anything and DecGold refuses.
  TBaseObject* self = nullptr;
  std::set<std::string> stopLabels;
  std::string killMon, killSlave, killSlaveMaster, slavebb, treachery;
  std::int64_t exp = 0;
  bool expWithPet = false, isInsure = false, attackMasterHit = false;
  std::unique_ptr<TUserItem> charm;
  int delItems = 0, updates = 0, decGolds = 0, insure = -1, ringDamage = 0;
};

// A creature with the real death, drop and recovery stages (only the
// ability recalculation and HP notices are recorded).
class DeathCreature : public TAnimalObject {
 public:
  explicit DeathCreature(int type = CRET_MON, DeathPlayer* player = nullptr) {
    m_nType = type;
    m_Player = player;
    // Links back so gold calls on the player reach this creature. The kit does not reset the link,
    // so the player's gold calls must not outlive the creature.
    if (player) player->self = this;
    m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
  }
  // Only counted, so ability values a test sets by hand are not recomputed through this call.
  void RecalcAbilitys(bool) override { ++recalcs; }
  void HealthSpellChanged(std::uint8_t t, std::int64_t v, std::int32_t) override { notices.emplace_back(t, v); }
  // Exposed stages.
  using TBaseObject::RunAbilityBonuses;
  using TBaseObject::RunDeathRecovery;
  using TBaseObject::RunHealthLoss;
  using TBaseObject::RunPoison;
  using TBaseObject::RunSlaveList;
  using TBaseObject::RunSlaveRoyalty;
  using TBaseObject::RunTargetFocus;
  using TBaseObject::RunGradualHealing;
  using TBaseObject::RunMasterChecks;
  using TBaseObject::RunMasterGone;
  using TBaseObject::RunRecoveryGate;
  using TBaseObject::RunSharedCell;
  using TBaseObject::RunStatusTimers;
  using TBaseObject::RunTimedValues;
  std::unique_ptr<TUserItem>& Bag(std::int32_t idx, std::int64_t makeIndex = 0) {
    auto u = std::make_unique<TUserItem>();
    u->SetwIndex(idx);
    // The size is read before the push, so an empty bag numbers its items 1000, 1001 and so on.
    // Numbers repeat between creatures and after removals; pass explicit ones where
    // FakeDeathWorld::frags must tell items apart.
    u->SetMakeIndex(makeIndex ? makeIndex : 1000 + static_cast<std::int64_t>(Owned().m_ItemList.size()));
    Owned().m_ItemList.push_back(std::move(u));
    return Owned().m_ItemList.back();
  }
  int recalcs = 0;
  std::vector<std::pair<int, std::int64_t>> notices;
};

// Takes the oldest queued message of a creature on its world thread (a
// worker lent to its map for the call).
inline bool TakeMessage(TBaseObject& c, TProcessMessage& m) {
  WorkerThread w;
  TEnvirnoment* e = c.m_PEnvir;
  IEnvirThread* old = e ? e->m_ehr : nullptr;
  // Replaces the map's own thread for the call, so nothing else may be using the map meanwhile. A
  // creature on no map skips the swap.
  if (e) e->m_ehr = &w;
  bool got = false;
  w.Sync([&] {
    bool other = false;
    got = c.Msg().GetMessage(m, 0, other);
  });
  // Must happen before returning: w is a local, and the map would otherwise keep a pointer to a
  // destroyed thread.
  if (e) e->m_ehr = old;
  return got;
}

}  // namespace quarn::test
