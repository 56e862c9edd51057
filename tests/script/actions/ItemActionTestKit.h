#pragma once
// A real player (bag, body, money) on the item-handling kit's open map,
// the item actions' own definitions and boxes, an NPC that runs them, the
// game-log double and a seeded random source; a line is run through the
// action's handler as the dispatcher hands it over.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>
#include <vector>

#include "../../player/items/ItemHandKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/HUtil32.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "foundation/records/QuestRecords.h"
#include "items/body/Body.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn::test {

// GIVE in a run of its own (no origin record set by the run).
inline void GiveOwnRun(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  ActionOfGiveItem(npc, player, info, TItemSrcRec{});
}

// The item actions' definitions.
constexpr int kActStack10 = 5001, kActSingle = 5002, kActPot100 = 5003, kActBox = 5004, kActSelfBox = 5005,
              kActInnerBox = 5006, kActOre = 5007, kActSword = 5008, kActGroup = 5009, kActRing = 5010;
constexpr int kActCurrency = kIngotIdx;  // a currency id (below 100)

class ItemActionTest : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    SetItemActionRandomSeed(20261214);
    npc.m_sCharName = "Grocer";
  }
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kActStack10, "Stack10", 0, 10).btRecordLog = 1;
    def(kActSingle, "Single", 0, 0).btRecordLog = 1;
    def(kActPot100, "Pot100", 0, 100);
    TItem& box = def(kActBox, "ActBox", 200, 0);
    box.Shape = 1;
    TItem& self = def(kActSelfBox, "SelfBox", 200, 0);
    self.Shape = 1;
    TItem& inner = def(kActInnerBox, "InnerBox", 200, 0);
    inner.Shape = 1;
    def(kActOre, "Ore", 43, 0);
    TItem& sword = def(kActSword, "ActSword", 5, 0);
    sword.DuraMax = 20000;
    sword.nUpgradeLv = 5;
    sword.Price = 3000;
    def(kActGroup, "Group", 19, 0).bAbilGroup = true;
    def(kActRing, "ActRing", 22, 0);
    for (int idx : {5011, 5012, 5013, 5015}) def(idx, "T" + std::to_string(idx), 0, 0);
  }
  static TBoxItemInfo BoxEntry(int id, int count, int article = 0) {
    TBoxItemInfo e;
    e.nItemID = static_cast<std::uint32_t>(id);
    e.nCount = count;
    e.nArticle = article;
    return e;
  }
  void ExtraTables(TItemTables& t) override {
    auto add = [&](int id, std::vector<TBoxItemInfo> items) {
      TBoxItem b;
      b.nBoxID = id;
      b.ItemList = std::move(items);
      std::size_t pos = 0;
      t.m_BoxList.BinarySearch(id, pos);
      t.m_BoxList.Insert(pos, b);
    };
    // A currency entry of 50 and two singles with bind 5.
    add(kActBox, {BoxEntry(kActCurrency, 50), BoxEntry(kActSingle, 2, 5), BoxEntry(kActInnerBox, 1)});
    add(kActInnerBox, {BoxEntry(kActStack10, 3)});
    // Names itself: opened again and again until the walk stops it.
    add(kActSelfBox, {BoxEntry(kActSingle, 1), BoxEntry(kActSelfBox, 1)});
  }

  // Runs the handler for the player.
  void Run(void (*fn)(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&), TPlayObject* p,
           const TQuestActionInfo& info) {
    TScriptPlayerRef ref(p);
    fn(npc, ref.get(), info);
  }
  // A line of texts; the integer forms as the loader stores them.
  static TQuestActionInfo Line(std::vector<std::string> params) {
    TQuestActionInfo a;
    for (std::size_t i = 0; i < params.size(); ++i) {
      a.Param(static_cast<int>(i + 1)) = params[i];
      a.NParam(static_cast<int>(i + 1)) = Str_ToInt64(params[i], 0);
    }
    return a;
  }
  // Pieces of a definition in the bag.
  static std::int64_t Pieces(TPlayObject* p, int idx) {
    std::int64_t n = 0;
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetwIndex() == idx) n += StackPieces(it->GetnOverLap());
    return n;
  }
  static std::vector<std::int32_t> Stacks(TPlayObject* p, int idx) {
    std::vector<std::int32_t> out;
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetwIndex() == idx) out.push_back(it->GetnOverLap());
    return out;
  }
  // Pieces of a definition lying on the map.
  std::int64_t OnGround(int idx) {
    std::int64_t n = 0;
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y)
        if (TMapCellinfo* c = map->GetMapCellInfo(x, y); c && c->ObjList)
          for (TOSObject* o : *c->ObjList)
            if (o && o->btType == OS_ITEMOBJECT && o->Item()->ItemObj && o->Item()->ItemObj->GetwIndex() == idx)
              n += StackPieces(o->Item()->ItemObj->GetnOverLap());
    return n;
  }
  std::int64_t Mailed(int idx) {
    std::int64_t n = 0;
    for (const auto& m : mails)
      if (m->sItem.find("\"Index\":" + std::to_string(idx)) != std::string::npos) ++n;
    return n;
  }
  int Logged(std::int32_t ident) const {
    int n = 0;
    for (const TItemLogRec& r : logs.items)
      if (r.nIdent == ident) ++n;
    return n;
  }
  // Fills the bag to its size with singles.
  void FillBag(TPlayObject* p) {
    std::int64_t mi = 8800000;
    while (p->IsEnoughBag(1)) Give(p, Item(kSwordIdx, ++mi));
  }
  TUserItem* Wear(TPlayObject* p, int slot, int idx, std::int64_t makeIndex) {
    auto it = Item(idx, makeIndex);
    it->btWhere = static_cast<std::int8_t>(slot);
    auto& ref = p->Bodyt().Getpm_UseItems()[slot];
    ref = std::move(it);
    return ref.get();
  }

  // The texts of the system lines sent since the last Clear.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const TSentMsg& m : gate.Sent()) {
      if (m.head.Ident != SM_SYSMESSAGE) continue;
      const nlohmann::json j = nlohmann::json::parse(m.body, nullptr, false);
      if (j.is_object() && j.contains("Msg")) out.push_back(j["Msg"].get<std::string>());
    }
    return out;
  }

  TNormNpc npc;
};

}  // namespace quarn::test
