/*
 * Builds a merchant, players who can pay it and a castle that answers from plain fields, so that
 * trading code can be run without a whole server. The fixture pins the settings that prices and
 * repairs depend on, lets the player kit set itself up, then adds item definitions and puts the
 * merchant on the kit's map. A test adjusts prices, publishes the definitions, and only then makes
 * buyers and stock. The castle double is registered globally for as long as the fixture lives and
 * records the calls that would change a real castle. The settings found at the start are put back
 * at the end.
 */
#pragma once
// A merchant beside a real player on the player kit's map, in a temporary
// program directory (its state files), with the gold definition, a
// castle double and the client's answers read back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../items/ItemsTestSupport.h"
#include "../../player/PlayUseKit.h"
#include "config/ConfigStore.h"
#include "monsters/npc/NormNpc.h"
#include "monsters/npc/NpcCastle.h"

namespace quarn::test {

// Definitions the merchant tests add to the kit's.
enum : std::int32_t {
  // Besides being an item index, kGold is a one-based place in the player's purse: Buyer fills
  // m_MoneyArr[kGold - 1].
  kGold = 1, kAmulet = 1200, kBigDress = 1201, kHeavy = 1202, kCheap = 1203, kRepairSword = 1204, kJade = 1205,
};

// The castle as the merchants ask it: one castle whose owners are listed.
class CastleDouble final : public INpcCastle {
 public:
  // The double installs itself as the global castle interface and its destructor clears that
  // again, so only one may live at a time.
  CastleDouble() { SetNpcCastle(this); }
  ~CastleDouble() override { SetNpcCastle(nullptr); }
  TUserCastle* CastleOfArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return nullptr; }
  TUserCastle* MainCastle() override { return main; }
  // Membership is the presence of the key. The mapped bool is not read, so even members[p] = false
  // makes p a member.
  bool IsMasterGuild(TUserCastle* c, TBaseObject* p) override { return c == castle && members.count(p) > 0; }
  void IncRateGold(TUserCastle* c, std::int64_t n) override { shares.push_back({c, n}); }
  bool State(TUserCastle* c, TCastleState& out) override {
    if (c != castle) return false;
    out = state;
    return true;
  }
  // The index is used unchecked and must be 0 to 2.
  TCastleGate Gate(TUserCastle*, std::int32_t index) override { return gates[index]; }
  bool Rename(TUserCastle*, const std::string& name) override {
    state.sName = name;
    ++saves;
    return true;
  }
  std::int32_t WithDrawalGolds(TUserCastle*, TBaseObject*, std::int64_t gold) override {
    // Withdrawals are recorded as negative amounts and receipts as positive ones, in one list that
    // keeps their order. Neither touches state.nTotalGold; the result is whatever treasuryCode the
    // test has set.
    moves.push_back(-gold);
    return treasuryCode;
  }
  std::int32_t ReceiptGolds(TUserCastle*, TBaseObject*, std::int64_t gold) override {
    moves.push_back(gold);
    return treasuryCode;
  }
  void MainDoorControl(TUserCastle*, bool close, std::int32_t index) override { doors.push_back({close, index}); }
  bool RepairDoor(TUserCastle*, std::int32_t index) override {
    repairs.push_back(index);
    return repairOk;
  }
  bool RepairWall(TUserCastle*, std::int32_t index) override {
    // Walls share the list with doors and are told apart by an offset of 10: door 1 is recorded as
    // 1, wall 1 as 11.
    repairs.push_back(10 + index);
    return repairOk;
  }
  void TakeGold(TUserCastle*, std::int64_t n) override { state.nTotalGold -= n; }
  TEnvirnoment* CastleMap(TUserCastle*) override { return map; }
  bool IsMember(TUserCastle* c, TBaseObject* p) override { return IsMasterGuild(c, p); }
  bool NpcAddAttacker(TUserCastle*, const std::string& guild) override {
    attackers.push_back(guild);
    return attackOk;
  }

  // An opaque identity: the address of a private byte, unique and not null. It may be compared and
  // passed on but never dereferenced, since no TUserCastle lies there.
  TUserCastle* castle = reinterpret_cast<TUserCastle*>(&castleTag);
  TUserCastle* main = nullptr;
  std::map<TBaseObject*, bool> members;
  std::vector<std::pair<TUserCastle*, std::int64_t>> shares;
  TCastleState state{"沙城", "王者", 5000000, 100};
  TCastleGate gates[3] = {TCastleGate::Closed, TCastleGate::Destroyed, TCastleGate::Missing};
  int saves = 0;
  std::int32_t treasuryCode = 1;
  std::vector<std::int64_t> moves;
  std::vector<std::pair<bool, std::int32_t>> doors;
  std::vector<std::int32_t> repairs;
  bool repairOk = true;
  TEnvirnoment* map = nullptr;
  std::vector<std::string> attackers;
  bool attackOk = true;

 private:
  char castleTag = 0;
};

class MerchantFixture : public PlayUseFixture {
 protected:
  void SetUp() override {
    // The settings are global to the process, so they are copied before the first change and
    // TearDown writes the copy back.
    if (const TGameConfig* c = g_DataConfig.Get()) savedCfg = *c;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boNPCSaveGoods = false;
      c.nNPCGoodPriceRate = 100;
      c.nMaxNpcItemNum = 0;
      c.nRepairItemDecDura = 30;
      c.nSuperRepairPriceRate = 3;
      c.boGetAllNpcTax = false;
    });
    // The base comes first because Def adds to the definitions that the kit prepares.
    PlayUseFixture::SetUp();
    Def(kGold, "金币", 41);
    TItem& amulet = Def(kAmulet, "护身符", 25);
    amulet.Price = 100;
    amulet.DuraMax = 5000;
    Def(kBigDress, "重甲", 10).Weight = 40;
    Def(kHeavy, "铁锭", 43).Weight = 200;
    Def(kCheap, "草", 7).Price = 0;
    TItem& sword = Def(kRepairSword, "修理剑", 5);
    sword.Price = 3000;
    sword.DuraMax = 10000;
    Def(kJade, "玉", 3).Price = 1000000000;
    m.m_sCharName = "Grocer";
    m.m_sScript = "Grocer";
    m.m_sMapName = "0";
    m.m_nIdx = 42;
    m.m_sUserID = "42";
    m.m_PEnvir = &map;
    m.m_nCurrX = 10;
    m.m_nCurrY = 10;
  }
  void TearDown() override {
    PlayUseFixture::TearDown();
    g_DataConfig.Modify([this](TGameConfig& c) { c = savedCfg; });
  }
  // The kit's definitions with their prices (before Publish).
  TItem& Priced(std::int32_t idx, std::uint32_t price) {
    // The idx must name an item already defined: EXPECT_NE reports a miss but does not end the
    // method before the price is written.
    TItem* it = const_cast<TItem*>(tables ? tables->m_ItemList.GetItem(idx) : nullptr);
    EXPECT_NE(it, nullptr);
    it->Price = price;
    return *it;
  }
  // The gold is kept in two places, the purse array and m_nGold, and both must start equal. A
  // weight limit of 100 lets the dress of 40 through and stops the ingot of 200.
  TPlayObject* Buyer(std::uint64_t gold, const std::string& name = "Hero1") {
    TPlayObject* p = Player(name);
    p->m_MoneyArr[kGold - 1] = gold;
    p->m_nGold = gold;
    p->Abil().m_WAbil.MaxWeight = 100;
    p->m_nCurrX = 12;
    p->m_nCurrY = 11;
    return p;
  }
  // A stock unit of the definition with a virtual make index.
  TUserItem* Stock(std::int32_t idx, std::int32_t dura = 1000) {
    // The stock owns the unit; the returned pointer is good until the unit is sold, cut or
    // cleared. Make indexes count up from "v_101", so each unit of a test can be named.
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetMakeIndex(++virtualMake);
    it->SetsMakeIndex("v_" + std::to_string(virtualMake));
    it->SetDura(dura);
    it->DuraMax = dura;
    TGoodsGroup* g = nullptr;
    for (TGoodsGroup& e : m.m_GoodsList)
      if (!e.empty() && e.front()->GetwIndex() == idx) g = &e;
    if (!g) {
      m.m_GoodsList.emplace_back();
      g = &m.m_GoodsList.back();
    }
    // New units go to the front, so front() is the latest one stocked and the oldest lies at the
    // end.
    g->insert(g->begin(), std::move(it));
    return g->front().get();
  }
  // With exceptions switched off, a body that is not JSON gives a discarded value, and the
  // comparison in the test fails instead of the parser throwing.
  nlohmann::json Body(const TSentMsg& msg) { return nlohmann::json::parse(msg.body, nullptr, false); }

  TGameConfig savedCfg{};
  TItemsEnv env;
  CastleDouble castles;
  TMerchant m;
  std::int64_t virtualMake = 100;
};

}  // namespace quarn::test
