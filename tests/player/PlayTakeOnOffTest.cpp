// Wearing from the bag and taking off into it: the order of the checks,
// result codes, hooks that stop without a reply, the swap, and the mends
// (slots above 150 refused first, the room checked again after the hooks).
#include "PlayUseKit.h"
#include "items/bag/BagOwner.h"
#include "player/use/PlayUseUtil.h"
#include "config/fields/CustomItemFields.h"
#include "foundation/wire/idents/GameCodes.h"
#include "player/use/PlayDiyMsg.h"
#include "player/use/PlayUseTexts.h"

namespace quarn::test {
namespace {

// Drives wearing and taking off through ClientTakeOnItems and ClientTakeOffItems, and judges them
// by the answer sent, the place the item ends up in and the script labels run. A test builds a
// player, fills the bag with Give or a slot with Wear, clears the gate where earlier messages
// would count, and makes the call with a slot and a make index string. TakeOnAnswer, Of and Lines
// then read the gate, while Bagt and Bodyt show bag and slots. Extra definitions must be added
// before the first Player call, which hands the tables to the manager.
class PlayTakeOnOff : public PlayUseFixture {
 protected:
  // The code of the single SM_TAKEON_FAIL sent, or 1 for SM_TAKEON_OK, 99 for none.
  std::int64_t TakeOnAnswer() {
    auto ok = Of(SM_TAKEON_OK);
    auto bad = Of(SM_TAKEON_FAIL);
    // Two answers also give 99, so a repeated reply, or a success sent along with a failure,
    // cannot pass as a single result.
    if (ok.size() + bad.size() != 1) return 99;
    return ok.empty() ? bad[0].head.Recog : 1;
  }
};

// One refused take-on. The setup runs once the item is in the bag, so it can spoil either the
// player or the item.
struct TakeOnCase {
  const char* name;
  std::int32_t idx;
  std::function<void(TPlayObject*, TUserItem*)> setup;
  int slot;
  std::int64_t code;
  const char* line;  // empty: none
};

TEST_F(PlayTakeOnOff, RefusalsInTheirOrder) {
  auto none = [](TPlayObject*, TUserItem*) {};
  // The first two rows use the same sword and differ in the slot alone: 151 is refused silently, 1
  // gets as far as the item's line. The weight rows lower the limit below the kit's item weights:
  // 8 against 1 for the sword, 5 against 0 for the dress.
  const TakeOnCase cases[] = {
      // The slot is refused before the item's own checks (property 19 here).
      {"slot above 150 first", kForbidSword, none, 151, kTakeOnRefused, ""},
      {"property 19", kForbidSword, none, 1, kTakeOnRefused, "“禁剑”禁止人物使用！！！"},
      {"owner", kIronSword,
       [](TPlayObject*, TUserItem* it) {
         // Id and name differ so that the expected line proves which of the two is shown: the
         // name.
         it->FsOwnerId = "other";
         it->FsOwnerName = "甲";
       },
       1, kTakeOnRefused, "归属人为[甲],你无法使用！！！"},
      {"hand weight", kIronSword, [](TPlayObject* p, TUserItem*) { p->Abil().m_WAbil.MaxHandWeight = 1; }, 1,
       kTakeOnRefused, "“铁剑”腕力超重，禁止使用！！！"},
      {"wear weight", kManDress, [](TPlayObject* p, TUserItem*) { p->Abil().m_WAbil.MaxWearWeight = 0; }, 0,
       kTakeOnRefused, "“布衣(男)”肩力超重，禁止使用！！！"},
      {"wrong slot", kIronSword, none, 0, kTakeOnNotFit, ""},
      {"job", kMageStaff, none, 1, kTakeOnNotFit, "职业不对"},
  };
  for (const TakeOnCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayObject* p = Player(c.name);
    TUserItem* it = Give(p, c.idx);
    c.setup(p, it);
    // Drops whatever the preparation sent, so the answer and the lines belong to the take-on
    // alone.
    gate.Clear();
    EXPECT_FALSE(p->ClientTakeOnItems(c.slot, it->GetsMakeIndex()));
    EXPECT_EQ(TakeOnAnswer(), c.code);
    const auto lines = Lines();
    if (std::string(c.line).empty())
      EXPECT_TRUE(lines.empty());
    else
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_EQ(p->Bagt().BagItemList().size(), 1u);
    // For the first row this also asks for slot 151, which has to read as empty.
    EXPECT_EQ(p->Bodyt().UseItem(c.slot), nullptr);
  }
}

TEST_F(PlayTakeOnOff, AnItemBoundOnEntryIsWornByItsHolder) {
  // The holder's login account differs from the user id that binding writes.
  TPlayObject* p = Player();
  // If wearing compared the bound owner with the account, the holder would be refused his own
  // item.
  p->m_sAccount = "acct_" + p->m_sUserID;
  TUserItem* it = Give(p, kIronSword, 0, 5'000'001);  // a real make index: none is drawn
  it->SetValue(111, 1);
  // Called by hand because Give had already put the sword in the bag before value 111 was set.
  p->BeforeAdditemtoBag(*it, false);
  // Without an owner written, the take-on below would succeed without testing the binding.
  ASSERT_FALSE(it->FsOwnerId.empty());
  gate.Clear();
  EXPECT_TRUE(p->ClientTakeOnItems(U_WEAPON, it->GetsMakeIndex()));
  EXPECT_EQ(TakeOnAnswer(), 1);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayTakeOnOff, AMissingItemIsRefusedWithAnEmptyBody) {
  TPlayObject* p = Player();
  // The index has the kit's "0_number" form, but this player was given nothing, so the lookup in
  // the bag is what fails.
  EXPECT_FALSE(p->ClientTakeOnItems(1, "0_404"));
  auto bad = Of(SM_TAKEON_FAIL);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].head.Recog, kTakeOnRefused);
  EXPECT_EQ(bad[0].body, "");
}

TEST_F(PlayTakeOnOff, GodBlessSlotsNeedTheBoxOpened) {
  TPlayObject* p = Player();
  TUserItem* it = Give(p, kGodBless35);
  g_DataConfig.Modify([](TGameConfig& c) { c.boQuavItemBoxOpened = false; });
  // The player's own flag stays on for both attempts, so the changed answer comes from the
  // configuration switch. The refused item is still in the bag and is used again for the second
  // attempt.
  p->m_boQuavItemBoxOpened = true;
  EXPECT_FALSE(p->ClientTakeOnItems(35, it->GetsMakeIndex()));
  EXPECT_EQ(TakeOnAnswer(), kTakeOnNotFit);
  g_DataConfig.Modify([](TGameConfig& c) { c.boQuavItemBoxOpened = true; });
  gate.Clear();
  EXPECT_TRUE(p->ClientTakeOnItems(35, it->GetsMakeIndex()));
  EXPECT_EQ(TakeOnAnswer(), 1);
}

// Entries must match as whole numbers: kind 5 is found in "5,6" and "56,5", but not in "56",
// although that text contains the digit.
TEST_F(PlayTakeOnOff, CustomSlotsTakeTheKindsTheirSettingLists) {
  // The iron sword is kind 5.
  struct Case {
    const char* name;
    int slot;
    const char* entry;  // the setting of that slot
    std::int64_t code;
  } const cases[] = {
      {"listed first", 100, "5,6", 1},
      {"listed last", 71, "56,5", 1},
      {"last custom slot", 150, "5", 1},
      {"only a longer kind", 100, "56", kTakeOnNotFit},
      {"empty entry", 100, "", kTakeOnNotFit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_DataConfig.Modify([&](TGameConfig& g) {
      // The configuration outlives one round of the loop. Without clearing, the "5,6" of slot 100
      // from the first case would still be there in later rounds.
      for (std::string& e : g.arrCustomUserItem) e.clear();
      g.arrCustomUserItem[c.slot - kCustomWhereFirst] = c.entry;
    });
    TPlayObject* p = Player(c.name);
    TUserItem* it = Give(p, kIronSword);
    const std::string mi = it->GetsMakeIndex();
    gate.Clear();
    // Code 1 stands for success here, so the returned bool must agree with the answer the client
    // gets.
    EXPECT_EQ(p->ClientTakeOnItems(c.slot, mi), c.code == 1);
    EXPECT_EQ(TakeOnAnswer(), c.code);
    const TUserItem* worn = p->Bodyt().UseItem(c.slot);
    if (c.code == 1) {
      ASSERT_NE(worn, nullptr);
      EXPECT_EQ(worn->GetsMakeIndex(), mi);
      EXPECT_TRUE(p->Bagt().BagItemList().empty());
    } else {
      EXPECT_EQ(worn, nullptr);
      EXPECT_EQ(p->Bagt().BagItemList().size(), 1u);
    }
  }
}

TEST_F(PlayTakeOnOff, WearingAndSwapping) {
  TPlayObject* p = Player();
  TUserItem* wood = Give(p, kWoodSword);
  const std::string woodMi = wood->GetsMakeIndex();
  ASSERT_TRUE(p->ClientTakeOnItems(1, woodMi));
  EXPECT_EQ(TakeOnAnswer(), 1);
  // TakeOnAnswer returns 1 for any single success whatever it carries, so the Recog is read
  // separately.
  EXPECT_EQ(Of(SM_TAKEON_OK)[0].head.Recog, 1);
  ASSERT_NE(p->Bodyt().UseItem(U_WEAPON), nullptr);
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON)->GetsMakeIndex(), woodMi);
  EXPECT_TRUE(p->Bagt().BagItemList().empty());
  EXPECT_EQ(p->m_sLastTakeOnItemName, "木剑");
  // The number in a label is the slot. Both "before" labels run ahead of the wearing labels, and
  // the numbered one comes before its "Ex" partner.
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@takeonbefore1", "@takeonbeforeex", "@TakeOn1", "@TakeOnEx"}));

  // The swap: the worn sword goes back to the bag, with its take-off hooks.
  host.gotos.clear();
  gate.Clear();
  // Given after the labels were cleared, yet the list below starts with the take-off. The one
  // AddBag pair in it therefore belongs to the wooden sword going back, not to this call.
  TUserItem* iron = Give(p, kIronSword);
  const std::string ironMi = iron->GetsMakeIndex();
  ASSERT_TRUE(p->ClientTakeOnItems(1, ironMi));
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON)->GetsMakeIndex(), ironMi);
  ASSERT_EQ(p->Bagt().BagItemList().size(), 1u);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetsMakeIndex(), woodMi);
  // The returned sword carries the same -1 that Give writes on a bag item, not its former slot.
  EXPECT_EQ(p->Bagt().BagItemList()[0]->btWhere, -1);
  // The order matters: the take-off and take-on "before" labels all run first, then the old sword
  // enters the bag, then the labels for the finished take-off, and last those for the finished
  // take-on. A script that stops the swap can thus do so before anything has moved.
  EXPECT_EQ(host.gotos,
            (std::vector<std::string>{"@takeoffbefore1", "@takeoffbeforeex", "@takeoffexchange", "@takeonbefore1",
                                      "@takeonbeforeex", "@AddBagBefore", "@AddBag", "@TakeOff1", "@TakeOffEx",
                                      "@TakeOn1", "@TakeOnEx"}));
  EXPECT_EQ(p->m_TakeItemName, "");
}

// Shared with KeepEvent, which is handed over by address and has no captures of its own; the test
// empties it before use.
std::vector<std::pair<std::string, nlohmann::json>> g_Events;
// The event's own keys of a record (the role's keys left out).
void KeepEvent(TPlayObject&, const std::string& sEvent, const std::string& sRecord) {
  nlohmann::json map = nlohmann::json::parse(sRecord)["map"];
  // Removing these lets a test compare whole records without knowing the player's level or server.
  // Erasing an absent key does nothing.
  for (const char* k : {"role_id", "role_name", "role_level", "consumable_grade", "role_att", "job_id", "job_name",
                        "servid", "server_name"})
    map.erase(k);
  g_Events.emplace_back(sEvent, map);
}

// An empty hand is reported as 0 and 0 for the replaced weapon. The second change names the wooden
// sword, kind 5, as the one replaced.
TEST_F(PlayTakeOnOff, AWeaponChangeIsReportedWithTheOneItReplaced) {
  g_Events.clear();
  SetPlayerDiyMsg(&KeepEvent);
  g_DataConfig->Runtime().nLogCustBury.store(kLogCustBuryEvents);
  TPlayObject* p = Player();
  auto hold = [](std::int32_t type, std::int32_t id, std::int32_t preType, std::int32_t preId) {
    return std::make_pair(std::string("_hold_equipment_"),
                          nlohmann::json{{"equipment_type", type}, {"equipment_id", id},
                                         {"pre_equipment_type", preType}, {"pre_equipment_id", preId}});
  };
  ASSERT_TRUE(p->ClientTakeOnItems(1, Give(p, kWoodSword)->GetsMakeIndex()));
  ASSERT_TRUE(p->ClientTakeOnItems(1, Give(p, kIronSword)->GetsMakeIndex()));
  // Other slots and refused take-ons report nothing.
  ASSERT_TRUE(p->ClientTakeOnItems(0, Give(p, kManDress)->GetsMakeIndex()));
  // The dress does not fit the weapon slot, so this is the refused attempt that must leave no
  // event.
  EXPECT_FALSE(p->ClientTakeOnItems(1, Give(p, kManDress)->GetsMakeIndex()));
  SetPlayerDiyMsg(nullptr);
  g_DataConfig->Runtime().nLogCustBury.store(0);
  EXPECT_EQ(g_Events, (std::vector<std::pair<std::string, nlohmann::json>>{hold(5, kWoodSword, 0, 0),
                                                                            hold(5, kIronSword, 5, kWoodSword)}));
}

// Registers itself as the item log for as long as it lives and unregisters on destruction, so the
// global pointer does not outlast the object. Records are copied, and can be read after the calls
// that wrote them.
class RecordedItemLogs final : public IItemLog {
 public:
  RecordedItemLogs() { SetItemLog(this); }
  ~RecordedItemLogs() override { SetItemLog(nullptr); }
  void ItemUse(const TItemLogRec& rec) override { items.push_back(rec); }
  std::vector<TItemLogRec> items;
};

TEST_F(PlayTakeOnOff, WearLogsNameTheItemThatMovedInTheLogsTextForm) {
  // Has to precede Player, which publishes the tables. The flag is set so that this sword's moves
  // are logged.
  Def(1201, "日志剑", 5).btRecordLog = 1;
  RecordedItemLogs logs;
  TPlayObject* p = Player();
  // The text form every item log carries, of the worn item as it leaves for the bag.
  auto leaving = [&] {
    TUserItem copy;
    copy.CloneFrom(p->Bodyt().UseItem(U_WEAPON));
    copy.btWhere = -1;
    return UserItemAsString(&copy, true);
  };
  TUserItem* first = Give(p, 1201);
  first->SetAddValue(2, 7);  // a colour: its text form differs from a blank item's
  const std::string firstMi = first->GetsMakeIndex();
  ASSERT_TRUE(p->ClientTakeOnItems(1, firstMi));
  const std::string wornText = UserItemAsString(p->Bodyt().UseItem(U_WEAPON), true);
  const std::string firstLeaving = leaving();
  ASSERT_TRUE(p->ClientTakeOnItems(1, Give(p, 1201)->GetsMakeIndex()));  // the first comes off
  const std::string secondMi = p->Bodyt().UseItem(U_WEAPON)->GetsMakeIndex();
  const std::string secondLeaving = leaving();
  ASSERT_TRUE(p->ClientTakeOffItems(1, secondMi));
  std::vector<TItemLogRec> wear;  // the records of wearing (the bag writes its own)
  for (const TItemLogRec& r : logs.items)
    if (r.nIdent == LOG_TakeOnItem || r.nIdent == LOG_TakeOffItem) wear.push_back(r);
  // The swap logs the old sword coming off before the new one going on, which gives on, off, on,
  // off for the three calls.
  std::vector<std::int32_t> kinds;
  for (const TItemLogRec& r : wear) kinds.push_back(r.nIdent);
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{LOG_TakeOnItem, LOG_TakeOffItem, LOG_TakeOnItem, LOG_TakeOffItem}));
  ASSERT_EQ(wear.size(), 4u);
  EXPECT_EQ(wear[0].sItemText, wornText);
  EXPECT_EQ(wear[1].sMakeIndex, firstMi);
  EXPECT_EQ(wear[1].sItemText, firstLeaving);
  EXPECT_EQ(wear[3].sMakeIndex, secondMi);
  EXPECT_EQ(wear[3].sItemText, secondLeaving);
}

// The flag on the worn item blocks both ways off: being replaced and being taken off directly.
// Comparing pointers shows that the very same object stayed in the slot.
TEST_F(PlayTakeOnOff, LockedWornItemsStayOn) {
  TPlayObject* p = Player();
  TUserItem* worn = Wear(p, U_WEAPON, kWoodSword);
  worn->SetAddValue(1, kFlagNeverWears);
  TUserItem* it = Give(p, kIronSword);
  EXPECT_FALSE(p->ClientTakeOnItems(1, it->GetsMakeIndex()));
  EXPECT_EQ(TakeOnAnswer(), kTakeOnRefused);
  EXPECT_EQ(Lines(), std::vector<std::string>{"无法取下物品."});
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), worn);

  gate.Clear();
  EXPECT_FALSE(p->ClientTakeOffItems(1, worn->GetsMakeIndex()));
  EXPECT_EQ(Of(SM_TAKEOFF_FAIL_NEW).size(), 1u);
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), worn);
}

// Stops once at a put-on label and once at the exchange label. In both cases the client gets
// neither success nor failure, which TakeOnAnswer reports as 99.
TEST_F(PlayTakeOnOff, AStoppingHookSendsNothingAndMovesNothing) {
  for (const char* label : {"@takeonbefore1", "@takeoffexchange"}) {
    SCOPED_TRACE(label);
    TPlayObject* p = Player(label);
    TUserItem* worn = Wear(p, U_WEAPON, kWoodSword);
    TUserItem* it = Give(p, kIronSword);
    const std::string stop = label;
    host.onGoto = [stop](TPlayObject* who, const std::string& l) {
      if (l == stop) who->SetStopFlag(true);
    };
    gate.Clear();
    EXPECT_FALSE(p->ClientTakeOnItems(1, it->GetsMakeIndex()));
    EXPECT_EQ(TakeOnAnswer(), 99);
    EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), worn);
    ASSERT_EQ(p->Bagt().BagItemList().size(), 1u);
    EXPECT_EQ(p->Bagt().BagItemList()[0].get(), it);
    // The host is shared by both rounds, so the hook is removed before the next player is
    // prepared.
    host.onGoto = nullptr;
  }
}

TEST_F(PlayTakeOnOff, TakingOff) {
  TPlayObject* p = Player();
  TUserItem* worn = Wear(p, U_WEAPON, kWoodSword);
  const std::string mi = worn->GetsMakeIndex();
  // Wrong make index, empty slot, slot out of range: the failure names the request.
  EXPECT_FALSE(p->ClientTakeOffItems(1, "0_1"));
  // The index is right but slot 2 is empty; the sword in slot 1 must not be found through it.
  EXPECT_FALSE(p->ClientTakeOffItems(2, mi));
  EXPECT_FALSE(p->ClientTakeOffItems(200, mi));
  auto fails = Of(SM_TAKEOFF_FAIL_NEW);
  ASSERT_EQ(fails.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(fails[0].body)["SMakeIndex"], "0_1");
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), worn);

  gate.Clear();
  ASSERT_TRUE(p->ClientTakeOffItems(1, mi));
  ASSERT_EQ(Of(SM_TAKEOFF_OK).size(), 1u);
  EXPECT_EQ(Of(SM_TAKEOFF_OK)[0].head.Recog, 1);
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), nullptr);
  ASSERT_EQ(p->Bagt().BagItemList().size(), 1u);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetsMakeIndex(), mi);
  EXPECT_EQ(p->m_sLastTakeOffItemName, "木剑");
}

TEST_F(PlayTakeOnOff, AFullBagKeepsTheItemOn) {
  TPlayObject* p = Player();
  TUserItem* worn = Wear(p, U_WEAPON, kWoodSword);
  // Player sets the bag size to 46, so these single gems fill it completely.
  for (int i = 0; i < 46; ++i) Give(p, kGem, 1);
  EXPECT_FALSE(p->ClientTakeOffItems(1, worn->GetsMakeIndex()));
  auto fails = Of(SM_TAKEOFF_FAIL_NEW);
  ASSERT_EQ(fails.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(fails[0].body)["SMakeIndex"], worn->GetsMakeIndex());
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), worn);
}

TEST_F(PlayTakeOnOff, RoomIsCheckedAgainAfterTheHooks) {
  TPlayObject* p = Player();
  TUserItem* worn = Wear(p, U_WEAPON, kWoodSword);
  // One cell stays free, so the first room check passes. The hook then adds gem 46, and only a
  // second check can keep the sword from going into a full bag.
  for (int i = 0; i < 45; ++i) Give(p, kGem, 1);
  // A hook fills the last cell.
  host.onGoto = [this](TPlayObject* who, const std::string& l) {
    if (l == "@takeoffbefore1") Give(who, kGem, 1);
  };
  EXPECT_FALSE(p->ClientTakeOffItems(1, worn->GetsMakeIndex()));
  host.onGoto = nullptr;
  EXPECT_EQ(Of(SM_TAKEOFF_OK).size(), 0u);
  EXPECT_EQ(Of(SM_TAKEOFF_FAIL_NEW).size(), 1u);
  EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON), worn);
  EXPECT_EQ(p->Bagt().BagItemList().size(), 46u);
}

}  // namespace
}  // namespace quarn::test
