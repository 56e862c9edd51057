// Item commands: making items (and opening treasure boxes) for the game
// master, editing a worn item's values, emptying the bag, removing items
// from a player's bag; and the target's side of RM_CMD_DELETEITEM.
#include <algorithm>
#include <climits>
#include <deque>
#include <exception>

#include "chat/CmdTarget.h"
#include "chat/ChatServices.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/boxes/BoxItems.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// A box that holds boxes is opened to this depth and this many entries;
// what lies beyond is not given (one log line).
constexpr int kMakeBoxMaxDepth = 8;
// The limit counts queue entries taken in OpenMadeBox, not items made: one entry with a count of
// 50 makes fifty items and uses up one of the thousand.
constexpr int kMakeBoxMaxEntries = 1000;
// Definitions below this index are money kinds.
constexpr std::int32_t kMakeMoneyIdxLimit = 100;
// The item class that is never made, and the class whose durability is
// counted in ten-thousandths.
constexpr std::uint16_t kMakeForbiddenStdMode = 41;
constexpr std::uint16_t kMakeDuraStdMode = 49;
constexpr std::int64_t kMakeDuraScale = 10000;
constexpr std::uint16_t kBoxStdMode = 200;
// MAKE opens an item instead of giving it only when both the class (200) and this shape match; a
// class 200 item of another shape goes into the bag unopened.
constexpr std::uint32_t kTreasureBoxShape = 1;
// RandomUpgradeItemEx's kind for made items.
constexpr std::int32_t kMakeUpgradeKind = 2;
// The item log's record of a made item.
constexpr std::int32_t kLogItemMake = 3110;
constexpr const char* kMakeSource = "GM制造";
// SMAKE's ranges and the values stored in thousands.
constexpr int kSmakeMaxSlot = 12;
constexpr int kSmakeMaxKind = 15;
constexpr int kSmakeMaxValue = 255;
constexpr int kSmakeThousandsKind = 14;
// The cap applies before the multiplication, so the largest stored value for these kinds is 65 *
// 1000 = 65000.
constexpr std::int32_t kSmakeThousandsCap = 65;

// Holds references to the player, the item manager and the pinned configuration, so it must not
// outlive the CmdMakeItem call that builds it.
struct TMakeContext {
  TPlayObject& p;
  const TItemMagange& mgr;
  const TGameConfig& cfg;
  std::string sName;  // the command's item name (log lines)
};

// stepDef supplies the step that picks the chance, def supplies the rolls themselves. For box
// contents they differ: the opened box's step sets the chance for each item found in it. The group
// is clamped to 0..5 because it indexes the rate table. The second roll runs whatever the first
// one decided.
void MakeRandomUpgrade(const TGameConfig& cfg, const TItem& stepDef, const TItem& def, TUserItem& item) {
  const std::int32_t group = std::clamp(stepDef.CalcStepGroup(stepDef.nEquipStep, false), 0, 5);
  if (GameRandom(100) + 1 <= cfg.arrEquipAddValueRate[group]) def.RandomUpgradeItem(&item, 0);
  def.RandomUpgradeItemEx(&item, kMakeUpgradeKind);
}

// Step 3.9: the bag's preparation, the item log, the bag.
void MakeGive(TMakeContext& m, const TItem& def, std::unique_ptr<TUserItem> item) {
  // This must come first: the log record below is built from the prepared item, and after
  // AddItemToBag the pointer may no longer hold it.
  m.p.BeforeAdditemtoBag(*item, false);
  if (def.btRecordLog) {
    TItemLogRec r;
    r.nIdent = kLogItemMake;
    r.Actor = &m.p;
    r.nMakeIndex = static_cast<std::int32_t>(item->GetMakeIndex());
    r.nItemIdx = item->GetwIndex();
    // An item without a stack count is logged as one piece, not zero.
    r.nCount = std::max(item->GetnOverLap(), 1);
    r.nTotal = 0;
    r.sReason = kMakeSource;
    r.sMakeIndex = item->MakeIndexEx();
    r.sItemText = UserItemAsString(item.get(), true);
    WriteItemLog(r);
  }
  // The pointer is passed as an lvalue and tested afterwards, since a successful call may leave it
  // empty. An item that was refused and is still held here is logged and then destroyed when the
  // function returns.
  if (!m.p.AddItemToBag(item, true, 0, false) && item)
    OutErrorLog("CmdMakeItem: " + item->MakeIndexEx() + " found no place with " + m.p.m_sCharName);
}

std::unique_ptr<TUserItem> NewMadeItem(const TPlayObject& p) {
  auto item = std::make_unique<TUserItem>();
  item->_TempUserID = p.m_sUserID;
  return item;
}

// Walks nested boxes with a queue instead of recursion. Entries rolled from the outer box have
// depth 1; a box among them is rolled in its turn and its contents join the end of the queue at
// depth 2, and so on. Money and plain items are handed out as they reach the front.
void OpenMadeBox(TMakeContext& m, const TItem& boxDef) {
  struct TEntry {
    TBoxItemInfo info;
    int depth;
  };
  std::deque<TEntry> list;
  {
    std::vector<TBoxItemInfo> rolled;
    m.mgr.GetBoxGive(boxDef.nIdx, 1, m.p.m_btGender, m.p.m_btJob, rolled);
    for (auto& r : rolled) list.push_back({r, 1});
  }
  int handled = 0;
  bool boBounded = false;
  while (!list.empty()) {
    // Copied, not referenced, because pop_front destroys the element.
    TEntry e = list.front();
    list.pop_front();
    // Boxes, money and unknown ids count as well. The 1001st entry ends the whole walk, whereas
    // the depth limit below skips just the one box.
    if (++handled > kMakeBoxMaxEntries) {
      boBounded = true;
      break;
    }
    const std::int32_t id = static_cast<std::int32_t>(e.info.nItemID);
    const TItemTables* tables = m.mgr.Tables();
    // The box table decides whether an entry is a box; the item class and shape tested by
    // CmdMakeItem play no part here.
    if (tables && tables->m_BoxList.GetData(id)) {
      // Items and money at depth 8 are still given; only a box found at that depth stays closed,
      // so depth 9 is never reached.
      if (e.depth >= kMakeBoxMaxDepth) {
        boBounded = true;
        continue;
      }
      std::vector<TBoxItemInfo> inner;
      m.mgr.GetBoxGive(id, e.info.nCount, m.p.m_btGender, m.p.m_btJob, inner);
      for (auto& r : inner) list.push_back({r, e.depth + 1});
      continue;
    }
    const TItem* def = m.mgr.GetItem(id);
    if (!def) continue;
    if (def->nIdx < kMakeMoneyIdxLimit) {
      // A money entry is paid once with its whole count.
      if (e.info.nCount > 0)
        m.p.ChangeMoney(id, '+', static_cast<std::uint64_t>(e.info.nCount), 0, "CmdMakeItem", true);
      continue;
    }
    // Each piece is a separate item with its own make index and its own upgrade rolls. A count of
    // zero or less makes nothing.
    for (std::int32_t k = 0; k < e.info.nCount; ++k) {
      auto item = NewMadeItem(m.p);
      m.mgr.CopyToUserItemFromStd(def, *item, false);
      item->ResetMakeIndex(GetItemNumberEx(m.p.m_sUserID), m.cfg.nServerId);
      item->SetAddValue(1, e.info.nArticle);
      MakeRandomUpgrade(m.cfg, boxDef, *def, *item);
      MakeGive(m, *def, std::move(item));
    }
  }
  // Reported once after the walk, however many boxes were skipped.
  if (boBounded)
    OutErrorLog(StrFormat("CmdMakeItem: box %s of %s holds boxes beyond depth %d or %d entries; the rest not given",
                          boxDef.Name.c_str(), m.p.m_sCharName.c_str(), kMakeBoxMaxDepth, kMakeBoxMaxEntries));
}

// Each pass makes one item or one stack and lowers the count until nothing is left. A full bag, a
// bad name or a treasure box ends the command early, and what earlier passes gave stays with the
// player.
void CmdMakeItem(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (name.empty()) {
    CmdUsage(c, " 物品名称  数量");
    return;
  }
  TPlayObject* p = c.Play;
  const TItemMagange* mgr = ItemManager();
  if (!p || !mgr) return;
  // A missing, unreadable or negative count becomes 1.
  std::int32_t count = std::max(CmdInt(c.P(2), 0), 1);
  const std::int32_t value = CmdInt(c.P(3), 0);
  // The pin is held for the whole command because the context below refers to the configuration
  // through it.
  const auto cfg = g_DataConfig.Pin();
  TMakeContext m{*p, *mgr, *cfg, name};
  try {
    while (count > 0) {
      TBagt& bag = p->Bagt();
      // Tested again on each pass, since the previous one may have filled the last place.
      if (bag.Count() >= bag.BagSize()) {
        c.Say(CmdWithName("背包已满，清理背包(@%s)", GameCommand()->CLEARBAG.sCmd), c_Red);
        return;
      }
      auto item = NewMadeItem(*p);
      const TItem* def = mgr->GetItem(name);
      if (!def || def->StdMode == kMakeForbiddenStdMode || !mgr->CopyToUserItemFromStd(def, *item, true)) {
        c.Say(CmdWithName("%s 物品名称不正确！！！", name), c_Red);
        return;
      }
      MakeRandomUpgrade(*cfg, *def, *def, *item);
      // Stackable items are made in full stacks first: a count of 250 with a stack limit of 100
      // gives 100, 100 and 50, in three passes.
      if (def->nOverLap > 1) {
        const std::int32_t pieces = std::min(count, def->nOverLap);
        item->SetnOverLap(pieces);
        count -= pieces;
      } else {
        --count;
      }
      // A treasure box is opened once whatever the count was. The box item itself is never given:
      // it is destroyed on return.
      if (def->StdMode == kBoxStdMode && def->Shape == kTreasureBoxShape) {
        OpenMadeBox(m, *def);
        return;
      }
      if (def->StdMode == kMakeDuraStdMode) {
        const std::int64_t base = value > 0 ? value : static_cast<std::int64_t>(def->DuraMax);
        item->SetDura(1);
        // Multiplied in 64 bits and then capped. A value of 5 gives 50000, while 214749 would give
        // 2147490000, which is above the 32-bit limit and is cut to 2147483647.
        item->DuraMax = static_cast<std::int32_t>(std::min<std::int64_t>(base * kMakeDuraScale, INT32_MAX));
      }
      if (c.nLevel >= c.Cmd->nPerMissionMax) item->ResetMakeIndex(GetItemNumberEx(p->m_sUserID), cfg->nServerId);
      // The source has to be written before MakeGive, which takes the item away from this
      // function.
      if (cfg->boItemDropSource)
        AddSrcToItem(*item, "", kMakeSource, p->m_sCharName, static_cast<std::int32_t>(GetUnixTime()), ditGM);
      MakeGive(m, *def, std::move(item));
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exceptioin] TPlayObject.CmdMakeItem", e);
  }
}

// Arguments outside the ranges end the command with no answer. Missing or unreadable ones read as
// 0, so a bare command addresses slot 0, kind 0 and value 0.
void CmdSmakeItem(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::int32_t slot = CmdInt(c.P(1), 0);
  const std::int32_t kind = CmdInt(c.P(2), 0);
  const std::int32_t value = CmdInt(c.P(3), 0);
  if (slot < 0 || slot > kSmakeMaxSlot || kind < 0 || kind > kSmakeMaxKind || value < 0 || value > kSmakeMaxValue)
    return;
  TPlayObject* p = c.Play;
  if (!p) return;
  TBody& body = p->Bodyt();
  TUserItem* it = body.UseItem(slot);
  if (!it || it->GetwIndex() < 1) {
    c.Say("身上没指定物品！！！", c_Red);
    return;
  }
  // Kinds 14 and 15 take their value in thousands: 30 becomes 30000, and 65 or more, up to the
  // accepted 255, becomes 65000. The other kinds store the number as typed.
  const std::int32_t v = kind >= kSmakeThousandsKind ? std::min(value, kSmakeThousandsCap) * 1000 : value;
  body.SetItemValue(slot, kind, v);
  p->SetRecal();
  p->SendUpdateItem(*it, 0);
  std::string s = std::to_string(it->GetwIndex()) + "-" + it->MakeIndexEx() + " " + std::to_string(it->GetDura()) +
                  "/" + std::to_string(it->DuraMax) + " ";
  // Values 0 to 13 are listed; kinds 14 and 15 are not part of this row.
  for (int k = 0; k <= 13; ++k) {
    if (k) s += "/";
    s += std::to_string(it->GetValue(k));
  }
  c.Say(s, c_Blue);
}

void CmdClearBagItem(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (!c.Play || IsKuaFu()) return;
  c.Play->Bagt().Clear();
  c.Play->WeightChanged();
}

// Only queues the request; the removal happens in OpDeleteItem when the target handles the
// message. The speaker therefore gets no answer about how many items were found.
void CmdDeleteItem(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  const std::string& item = c.P(2);
  if (name.empty() || item.empty()) {
    CmdUsage(c, "人物名称 物品名称 数量)");
    return;
  }
  IWorldPlayer* t = c.World->PlayerByName(name);
  if (!t) {
    CmdOffline(c, name);
    return;
  }
  // A missing count means 1. A count of 0 or less is still queued, and OpDeleteItem then ignores
  // it.
  t->QueueMsg(RM_CMD_DELETEITEM, 0, CmdInt(c.P(3), 1), 0, 0, item, 0);
}

void CmdLotteryTicket(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (CmdAsksUsage(c.P(1))) CmdUsage(c, "");
}

// The target removes up to the count of items of that name from its bag.
bool OpDeleteItem(TPlayObject& p, TProcessMessage& m) {
  const std::string name = GbkToUtf8(m.sMsg);
  if (m.nParam1 < 1 || name.empty()) return false;
  bool removed = false;
  // Ends at the first miss, so a count larger than the bag holds removes what is there.
  for (std::int64_t n = 0; n < m.nParam1; ++n) {
    // The bag hands over ownership here. The item must live until SendDelItems has read it, and it
    // is destroyed at the end of the round.
    std::unique_ptr<TUserItem> item = p.Bagt().DelItembyStdName(name, "");
    if (!item) break;
    p.SendDelItems(*item, 0);
    removed = true;
  }
  if (removed) p.WeightChanged();
  return false;
}

}  // namespace

void InstallItemCommands() {
  using C = TGameCommand;
  RegisterCommandHandler(&C::MAKE, &CmdMakeItem);
  RegisterCommandHandler(&C::SMAKE, &CmdSmakeItem);
  RegisterCommandHandler(&C::CLEARBAG, &CmdClearBagItem);
  RegisterCommandHandler(&C::DELETEITEM, &CmdDeleteItem);
  RegisterCommandHandler(&C::LOTTERYTICKET, &CmdLotteryTicket);
}

// Kept apart from the command handlers because this row serves the player who receives the
// message, not the one who speaks.
void RegisterItemTargetRows() { RegisterPlayOperate(RM_CMD_DELETEITEM, "RM_CMD_DELETEITEM", &OpDeleteItem); }

}  // namespace quarn
