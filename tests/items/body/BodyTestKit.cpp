/*
 * Builds the surroundings in which the body tests run. The sheet rows are written to disk form and
 * loaded through the item manager, and SetUp then installs the process-wide registries and hosts
 * before it creates the owner. TearDown destroys the owner first and takes the globals away
 * afterwards. Wear places items directly in the slot array, so a test that needs suits or
 * countdowns evaluated has to call the body for that itself.
 */
#include "BodyTestKit.h"

#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/suit/SuitTables.h"
#include "world/creature/BaseObject.h"

namespace quarn::test {

void WriteBodyKitSheets(const TItemsEnv& env) {
  // Equipment sheet: 0 idx, 1 name, 2 StdMode, 3 Shape, 4 Weight,
  // 5 AniCount, 6 Source, 7 Reserved, 9 DuraMax, 10 attributes, 11 Need,
  // 17 Article, 19 effectParam, 27 log, 32 suit ids.
  auto E = [](int idx, const char* name, int stdMode, int shape, std::initializer_list<std::pair<int, TCellValue>> more) {
    // Each row starts with a maximum durability of 10000; an entry for column 9 in the extra cells
    // overrides it, as the candles do with 5000.
    TRowValues r = Cells({{0, N(idx)}, {1, S(name)}, {2, N(stdMode)}, {3, N(shape)}, {9, N(10000)}});
    for (const auto& [col, v] : more) {
      // Widens the row only when the column lies beyond its end: a suit id in column 32 needs 33
      // cells, and the gap is filled with default cells.
      if (r.size() <= static_cast<std::size_t>(col)) r.resize(static_cast<std::size_t>(col) + 1);
      r[static_cast<std::size_t>(col)] = v;
    }
    return r;
  };
  // In the attribute cells a bar separates entries and the last number of an entry is its value,
  // so the luck blade's two entries give DC 10 to 60.
  WriteItemSheets(
      env,
      {E(kDress, "布衣", 10, 11, {{4, N(5)}, {5, N(3)}, {10, S("3#10#5")}, {27, N(1)}}),
       E(kFDress, "时装", 10, 21, {}),
       E(kSword, "木剑", 5, 7, {{4, N(8)}, {6, N(5)}, {10, S("3#4#7")}, {27, N(1)}}),
       E(kFSword, "时装剑", 5, 17, {}),
       E(kHelmet, "头盔", 15, 40, {}),
       E(kHat, "斗笠", 16, 50, {}),
       E(kShield, "盾牌", 16, 60, {{5, N(2)}}),
       E(kHidingDress, "隐衣", 10, 12, {{17, S("101|103")}}),
       E(kTeleRing, "传送戒指", 22, 112, {}),
       E(kBelt, "腰带", 54, 0, {{4, N(2)}, {5, N(10)}}),
       E(kRecall1, "记忆项链", 19, 123, {}),
       E(kRecall2, "记忆手镯", 24, 122, {}),
       E(kRecall3, "记忆戒指", 22, 124, {}),
       E(kRecall4, "记忆头盔", 15, 125, {}),
       E(kExpRing, "经验戒指", 22, 141, {}),
       E(kHpStone, "生命石", 7, 1, {{9, N(5000)}, {27, N(1)}}),
       E(kRegen, "回血宝", 63, 1, {{19, S("1#2#30|4#500#40")}}),
       E(kCandle0, "蜡烛", 30, 0, {{9, N(5000)}}),
       E(kCandle2, "火把", 30, 0, {{6, N(2)}, {9, N(5000)}}),
       E(kTimed101, "限时一", 10, 1, {{11, N(101)}, {27, N(1)}}),
       E(kTimed105, "限时五", 10, 1, {{11, N(105)}}),
       E(kTimed100, "限时零", 22, 1, {{11, N(100)}, {27, N(1)}}),
       E(kSuitA, "套装甲", 10, 1, {{32, S("1001")}}),
       E(kSuitB, "套装乙", 15, 1, {{32, S("1001")}}),
       E(kSuitC, "套装丙", 22, 1, {{32, S("1001")}}),
       E(kPick, "鹤嘴锄", 5, 1, {}),
       E(kNoRepair, "不修", 10, 1, {{17, S("4")}}),
       E(kBodyLogoffGone, "下线消失", 10, 1, {{17, S("6")}}),
       E(kBodyAmulet, "护身符", 25, 1, {{9, N(100)}}),
       E(kGem, "宝石", 3, 1, {{10, S("3#10#2")}}),
       E(kTier1, "一阶", 22, 1, {{32, S("1001")}}),
       E(kTier2, "二阶", 22, 1, {{32, S("1002")}}),
       E(kUndead60, "圣剑", 5, 1, {{6, N(196)}}),  // -60 as a signed byte
       E(kUndead20, "邪剑", 5, 1, {{6, N(236)}}),  // -20
       E(kLuckBlade, "幸运刀", 5, 1, {{10, S("3#3#10|3#4#60")}})},
      {});
}

BodyOwnerDouble::BodyOwnerDouble() {
  m_nType = CRET_PLAYER;
  m_Player = &core;
  m_sCharName = "Wearer";
  m_sUserID = "uid9";
}

// The core is a member and dies before the base class destructor runs, so the base's pointer to it
// is cleared here.
BodyOwnerDouble::~BodyOwnerDouble() { m_Player = nullptr; }

std::unique_ptr<TUserItem> BodyOwnerDouble::Make(int idx) {
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(idx);
  it->SetMakeIndex(GetItemNumber());
  it->SetsMakeIndex(MakeIndexText(g_DataConfig->nServerId, it->GetMakeIndex()));
  // An index without a definition skips this block and leaves the durability as constructed.
  if (const TItem* s = ItemManager()->GetItem(idx)) {
    it->SetDura(static_cast<std::int32_t>(s->DuraMax));
    it->DuraMax = static_cast<std::int32_t>(s->DuraMax);
  }
  return it;
}

// Returns a pointer the body owns. It dangles once the item is removed or another one is worn in
// the same slot and page.
TUserItem* BodyOwnerDouble::Wear(int slot, int idx, int page) {
  if (page < 0) page = body.ShownPage();
  auto it = Make(idx);
  it->btWhere = static_cast<std::int8_t>(slot);
  it->page = static_cast<std::int8_t>(page);
  TUserItem* raw = it.get();
  // The pages lie one after another in a flat array, so slot 4 of page 2 is at 2 * kBodySlots + 4.
  // The previous item in that place is dropped without log, message or recalculation.
  body.Getpm_AllUseItems()[page * kBodySlots + slot] = std::move(it);
  return raw;
}

void BodyTest::SetUp() {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  CreateDelayFreeList();
  WriteBodyKitSheets(env);
  // A failed load ends SetUp here and skips the test body, but TearDown still runs, with an owner
  // that is null.
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  SetItemManager(&mgr);
  SetItemLog(&log);
  SetItemHelperHost(&helper);
  SetSuitTables(nullptr);
  // A fixed seed makes random results repeat from run to run.
  GameRandomize(12345);
  owner = std::make_unique<BodyOwnerDouble>();
}

void BodyTest::TearDown() {
  // Goes first, while the registries and hosts that the owner and its items may use are still
  // installed.
  owner.reset();
  // The settings were pinned when the fixture was constructed, so copying them back undoes
  // whatever Config changed.
  g_DataConfig.Modify([this](TGameConfig& c) { c = *savedConfig; });
  SetSuitTables(nullptr);
  // The helper, the log and the manager are fixture members, so the global pointers to them must
  // be cleared before the fixture is destroyed.
  SetItemHelperHost(nullptr);
  SetItemLog(nullptr);
  SetItemManager(nullptr);
  DestroyDelayFreeList();
  RemoveCreatureLiveness();
  FreeObjIdents();
}

}  // namespace quarn::test
