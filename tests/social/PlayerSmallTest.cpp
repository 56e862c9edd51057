// Splitting a stack over CM_DISASSEMBLE (plain and JSON bodies), the list
// of summoned creatures (CM_QUERYSLAVES) and the gate states sent at
// log-on from what the gate monsters published in the key/value store.
#include <map>
#include <tuple>

#include "engine/kv/KeyValueStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MonInfo.h"
#include "items/bag/Bagt.h"
#include "monsters/MonManage.h"
#include "social/PlayerSmall.h"
#include "social/SocialKit.h"

namespace quarn::test {
namespace {

// The integer store as the gate monsters leave it (memory only).
class SmallKvDouble final : public IKeyValueStore {
 public:
  // Returns the number only. A missing key gives no value, which differs from a stored 0.
  std::optional<std::int64_t> GetKv(std::int32_t a, std::int32_t o, std::int64_t k) override {
    auto it = values.find({a, o, k});
    if (it == values.end()) return std::nullopt;
    return it->second.first;
  }
  // Replaces the whole entry, so a text stored earlier under the same key is cleared.
  void SetKValue(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, bool) override {
    values[{a, o, k}] = {v, {}};
  }
  void SetKValuePS(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, const std::string& s,
                   bool) override {
    values[{a, o, k}] = {v, s};
  }
  void DeleteKv(std::int32_t a, std::int32_t o, std::int64_t k) override { values.erase({a, o, k}); }
  // Leaves v and s as they were when the key is missing; callers must check the result first.
  bool GetKValuePs(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t& v, std::string& s) override {
    auto it = values.find({a, o, k});
    if (it == values.end()) return false;
    v = it->second.first;
    s = it->second.second;
    return true;
  }
  std::map<std::tuple<std::int32_t, std::int32_t, std::int64_t>, std::pair<std::int64_t, std::string>> values;
};

// Sends client requests through Operate on players made by the base fixture, then checks the bag
// and the messages sent back. The gate test bypasses the requests and calls the state functions
// directly.
class PlayerSmallTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    InstallPlayerSmallServices();
  }
  void Split(TPlayObject* p, const std::string& body, std::int64_t count) {
    TProcessMessage m;
    // A body starting with '{' goes out under the JSON ident and anything else as a plain key, so
    // one helper covers both forms.
    m.wIdent = body.empty() || body[0] != '{' ? CM_DISASSEMBLE : CM_DISASSEMBLE_NEW;
    m.nParam2 = count;
    m.sMsg = EncodeString(body);
    p->Operate(m);
  }
  // Sizes of the potion stacks in bag order, read under the bag's own lock. The order lets a test
  // tell the reduced stack from the new one.
  std::vector<std::int32_t> Stacks(TPlayObject* p) {
    std::vector<std::int32_t> out;
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    for (const auto& it : p->Bagt().BagItemList())
      if (it && it->GetwIndex() == kPotionIdx) out.push_back(it->GetnOverLap());
    return out;
  }
};

TEST_F(PlayerSmallTest, SplittingAStack) {
  TPlayObject* p = Member("Splitter");
  Give(p, Item(kPotionIdx, 501, 5));
  const std::string key = p->Bagt().GetItemByIndex(0)->GetsMakeIndex();
  // A split has to leave at least one piece on each side: 5 would move the whole stack and 6 is
  // more than it holds.
  for (std::int64_t bad : {5, 6, 0, -1}) Split(p, key, bad);  // 1 .. 4 only
  EXPECT_EQ(Stacks(p), (std::vector<std::int32_t>{5}));
  Split(p, "{\"SMakeIndex\":\"" + key + "\"}", 4);
  // Four were asked for: the old stack keeps 1 and the new stack of 4 follows it in the bag.
  EXPECT_EQ(Stacks(p), (std::vector<std::int32_t>{1, 4}));
  // One update for the reduced stack and one add for the new one; the refused tries before it sent
  // neither.
  EXPECT_EQ(Count(p, SM_UPDATEITEM), 1);
  EXPECT_EQ(Count(p, SM_ADDITEM), 1);
  Split(p, "no-such-item", 1);
  EXPECT_EQ(Stacks(p).size(), 2u);
}

// Tries several reasons for refusal on the same stack. Each state is undone before the next is
// set, so that each refusal has one cause.
TEST_F(PlayerSmallTest, AnOfferedItemOrAFullBagIsNotSplit) {
  TPlayObject* p = Member("Trader");
  Give(p, Item(kPotionIdx, 601, 5));
  TUserItem* it = p->Bagt().GetItemByIndex(0);
  const auto where = it->btWhere;
  it->btWhere = kBagWhereDeal;
  Split(p, it->GetsMakeIndex(), 2);
  EXPECT_EQ(Stacks(p), (std::vector<std::int32_t>{5}));
  it->btWhere = where;
  // Listed in the player's stall: a buyer pays for the stack as listed.
  p->m_boStallFlag = true;
  // The stall names the item by its identifier text, so the entry must be built from this very
  // stack.
  p->m_StallList.push_back({it->FStru.ToAnsiString(), 100, 0});
  Split(p, it->GetsMakeIndex(), 2);
  EXPECT_EQ(Stacks(p), (std::vector<std::int32_t>{5}));
  p->m_StallList.clear();
  p->m_boStallFlag = false;
  p->m_SysVal[kSysValBagSize] = 1;  // the one stack fills it
  Split(p, it->GetsMakeIndex(), 2);
  EXPECT_EQ(Stacks(p), (std::vector<std::int32_t>{5}));
  // Of the refusals here, this is the one checked for a message to the player.
  EXPECT_TRUE(GotLine(p, kSplitBagFullMsg));
}

TEST_F(PlayerSmallTest, CreatureListLeavesOutOtherMaps) {
  TPlayObject* p = Member("Master");
  Send(p, CM_QUERYSLAVES);
  ASSERT_EQ(Count(p, SM_QUERYSLAVES), 1);
  // Without creatures the request is still answered, with a count of 0 and no body.
  EXPECT_EQ(To(p, SM_QUERYSLAVES)[0].head.Recog, 0);
  EXPECT_EQ(To(p, SM_QUERYSLAVES)[0].body, "");
  TPlayObject* near = Member("Near", 0, 3, 4);
  TPlayObject* far = Member("Far", 0, 6, 7);
  far->m_sMapName = "Elsewhere";
  // Two other players stand in for creatures. Only the map name of `far` was changed, so the map
  // is what keeps it out of the list.
  p->m_SlaveList = {near, far};
  Send(p, CM_QUERYSLAVES);
  // The reply to the first request is still recorded, so the newest one is taken.
  const TSentMsg m = To(p, SM_QUERYSLAVES).back();
  EXPECT_EQ(m.head.Recog, 1);
  const nlohmann::json j = nlohmann::json::parse(m.body);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["Name"], "Near");
  EXPECT_EQ(j[0]["ID"], near->m_sUserID);
  EXPECT_EQ(j[0]["X"], 3);
  // Empties the list so that the master does not still point to the other two during teardown.
  p->m_SlaveList.clear();
}

TEST_F(PlayerSmallTest, GateStatesOfPublishedGates) {
  SmallKvDouble kv;
  SetO2OStore(&kv);
  TEngineRegistries reg;
  auto table = std::make_shared<TMonsterTable>();
  // Adds a monster definition. Race 227 marks a gate here; the wolf with 81 must be left out even
  // though a value is stored for it.
  auto gate = [&](int idx, const std::string& name, const std::string& shown, int race) {
    auto info = std::make_shared<TMonInfo>();
    info->Idx = idx;
    info->sName = name;
    info->sShowName = shown;
    info->wRace = race;
    table->Add(info);
  };
  gate(6, "传送门", "", 227);
  gate(7, "北门", "北方传送", 227);
  gate(8, "Wolf", "", 81);
  reg.SetMonsterList(table);
  SetMonsterRegistries(&reg);
  EXPECT_EQ(AllGateStatesJson(), "");  // nothing published: nothing sent
  // The last key part is the gate's definition index. Entry 8 holds the open flag with the map
  // name, 9 and 10 hold X and Y, and 11 the next opening time.
  kv.SetKValuePS(3, 8, 6, 1, "Town", false);
  kv.SetKValue(3, 9, 6, 30, false);
  kv.SetKValue(3, 10, 6, 31, false);
  kv.SetKValue(3, 11, 6, 1700000000, false);
  kv.SetKValuePS(3, 8, 7, 0, "", false);
  kv.SetKValue(3, 11, 7, 0, false);  // never opened: left out
  kv.SetKValue(3, 11, 8, 5, false);  // not a gate
  EXPECT_EQ(AllGateStatesJson(),
            "{\"Gates\":[{\"Gate\":\"传送门\",\"Map\":\"Town\",\"X\":30,\"Y\":31,\"Open\":1,\"NextOpen\":1700000000}]}");
  // A next opening time other than 0 is enough to bring the closed gate 7 into the list.
  kv.SetKValue(3, 11, 7, 1700000100, false);
  const nlohmann::json j = nlohmann::json::parse(AllGateStatesJson());
  ASSERT_EQ(j["Gates"].size(), 2u);
  // Gate 7 has a display name, which is sent instead of its own name; gate 6 has none and is sent
  // under its name.
  EXPECT_EQ(j["Gates"][0]["Gate"], "北方传送");  // the last definition first
  TPlayObject* p = Member("Logon");
  GetAllGateStates(*p);
  // Both gates travel in one message.
  EXPECT_EQ(Count(p, SM_GATEOPENCLOSE), 1);
  // The registries and the store are locals of this test, so the global pointers must be cleared
  // before they go out of scope.
  SetMonsterRegistries(nullptr);
  SetO2OStore(nullptr);
}

}  // namespace
}  // namespace quarn::test
