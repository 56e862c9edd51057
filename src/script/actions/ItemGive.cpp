// Giving items and currencies: GIVE, GIVEONITEM, GIVESTATEITEM, GIVES,
// GIVEITEMS, NOTHINTITEM. New instances get a virtual make index first
// and their real one when they enter the bag; an item the bag refuses is
// re-indexed and dropped at the player's feet (mailed first when the bag
// mails its overflow), never released unseen.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/bag/BoxWalk.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace {

// Turns script give commands into gold, currency payments or item instances. GIVE and GIVEONITEM
// first pass through GiveHead, which resolves name and count and settles gold; then the definition
// is found, the count is checked against its limit, and stacks are built and handed to the bag or
// a worn place. A treasure box is opened through GiveOpenBox and its rolled contents are placed
// instead. GIVES and GIVEITEMS take a shorter path and pass ids straight to the bag or to
// ChangeMoney. A new item is owned by a unique_ptr until it is placed, and one still held after a
// refusal is dropped.
constexpr std::int32_t kGiveCurrencyBelow = 100;  // ids below this are currencies
// Gold is recognised by this name, before any definition is looked up, and paid through IncGold
// instead of ChangeMoney.
constexpr const char kGiveGoldName[] = "金币";

// A definition that passes is opened at the moment of giving: the player receives the contents,
// not the box.
bool IsTreasureBox(const TItem& std) { return std.StdMode == 200 && std.Shape == 1; }

// The value slot each list position writes.
constexpr std::int32_t kGiveValueSlots[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                              12, 13, 30, 32, 20, 21, 22, 23, 26, 24, 25, 31};

// Each "|" part goes to the slot its position maps to, so "5||7" writes 5 to slot 0, 0 to slot 1
// and 7 to slot 2: an empty part still overwrites. The first 14 positions map to themselves, but
// position 14 writes slot 30. Parts beyond the table are ignored, and an empty list or "-" leaves
// the item as it was created.
void ApplyGiveValueList(TUserItem& item, const std::string& list) {
  if (list.empty() || list == "-") return;
  const std::vector<std::string> parts = SplitKeepingEmpty(list, '|');
  for (std::size_t i = 0; i < parts.size() && i < std::size(kGiveValueSlots); ++i)
    item.SetValue(kGiveValueSlots[i], Str_ToInt(parts[i], 0));
}

// A parameter that resolves as a script variable gives its value; otherwise the text itself is the
// name.
std::string GiveName(IScriptPlayer* player, const std::string& sParam) {
  std::string v;
  if (ConditionOfGetValValue(player, sParam, v)) return v;
  return sParam;
}

// The order matters: a variable wins, then an empty parameter means 1, then the parsed number is
// used. A written "0" therefore stays 0 and is refused by GiveHead, while leaving the count out
// gives one.
std::int64_t GiveCount(IScriptPlayer* player, const std::string& sParam, std::int64_t nParam) {
  std::int64_t v = 0;
  if (ConditionOfGetValValue(player, sParam, v)) return v;
  if (sParam.empty()) return 1;
  return nParam;
}

// A new instance of the definition with a virtual make index, stamped
// with the player's account; nullptr when the definition cannot be copied.
std::unique_ptr<TUserItem> GiveNewInstance(TPlayObject& p, const TItem& std) {
  TItemMagange* mgr = ItemManager();
  auto it = std::make_unique<TUserItem>();
  it->_TempUserID = p.m_sUserID;
  if (!mgr || !mgr->CopyToUserItemFromName(std.Name, *it, true)) return nullptr;
  return it;
}

// A currency entry of a box: the whole count is paid once.
void PayBoxCurrency(TPlayObject& p, std::int32_t id, std::int64_t count, const std::string& reason) {
  // The clamp comes before the unsigned cast, because a count of -1 would otherwise turn into an
  // enormous payment.
  p.ChangeMoney(id, '+', static_cast<std::uint64_t>(std::max<std::int64_t>(0, count)), 0, reason, true);
}

// One instance of a box content, ready for the bag.
std::unique_ptr<TUserItem> GiveBoxContent(TPlayObject& p, const TItem& es, std::int32_t id, std::int32_t bind) {
  const TGameConfig* cfg = g_DataConfig.Get();
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(id);
  // Box contents draw their real number right away instead of starting with a virtual one. It must
  // be set before the next line, which builds the index text from it.
  it->SetMakeIndex(GetItemNumberEx(p.m_sUserID));
  it->SetsMakeIndex(MakeIndexText(cfg ? cfg->nServerId : 0, it->GetMakeIndex()));
  it->SetDura(static_cast<std::int32_t>(es.DuraMax));
  it->DuraMax = static_cast<std::int32_t>(es.DuraMax);
  it->SetAddValue(1, bind);
  TagNpcOrigin(p, *it);
  es.RandomUpgradeItemEx(it.get(), 3);
  return it;
}

// Bag sends box contents through AddOrDrop; OnItem puts them in a worn place through AddOnItem,
// using the two placement arguments.
enum class TBoxPlace { Bag, OnItem };

// Opens a treasure box for the player and places its contents.
void GiveOpenBox(TNormNpc& npc, TPlayObject& p, const TItem& box, const char* sCmd, std::int32_t bindState,
                 TBoxPlace place, const std::string& sPlacement, std::int32_t nPlaceParam) {
  TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  const std::string reason = NpcCmdReason(npc, sCmd);
  // The callback runs for each entry the roll yields; gender and job are passed so that the roll
  // can take them into account.
  WalkBoxRoll(*mgr, box.nIdx, p.m_btGender, p.m_btJob, sCmd, [&](const TBoxItemInfo& e) {
    const std::int32_t id = static_cast<std::int32_t>(e.nItemID);
    // An item entry makes nCount separate instances. A currency entry pays the whole count on the
    // first round and leaves the loop: a count of 1000 is one payment of 1000, not a thousand of
    // them. A count of 0 does neither.
    for (std::int32_t i = 0; i < e.nCount; ++i) {
      const TItem* es = mgr->GetItem(id);
      // This comes before the currency test, so a currency id also needs a definition to be paid.
      if (!es) continue;
      if (id < kGiveCurrencyBelow) {
        PayBoxCurrency(p, id, e.nCount, reason);
        break;
      }
      // A bind state from the command overrides the one in the box entry; with 0, as GIVE passes,
      // the entry's own nArticle applies.
      auto it = GiveBoxContent(p, *es, id, bindState >= 1 ? bindState : e.nArticle);
      if (place == TBoxPlace::OnItem) {
        // The substr cuts the NPC's name and one separator off the front of the reason. It relies
        // on NpcMemoReason starting with that name, and would throw if the text were shorter than
        // the cut.
        LogScriptItem(LOG_NPC_Make, p, *it, es, 0, "NPC制造|" + NpcMemoReason(npc).substr(npc.m_sCharName.size() + 1),
                      &npc);
        // AddOnItem receives the pointer by reference and may empty it, so the item is dropped
        // just when the call failed and the pointer is still held.
        if (!p.AddOnItem(it, sPlacement, nPlaceParam) && it) DropRefusedItem(npc, p, std::move(it), "4-");
        continue;
      }
      p.BeforeAdditemtoBag(*it, false);
      // Logged before AddOrDrop, since the move leaves nothing here to read.
      LogScriptItem(LOG_NPC_Make, p, *it, es, 0, NpcMemoReason(npc), &npc);
      AddOrDrop(npc, p, std::move(it), "2-");
    }
  });
}

// True means refused and already reported. It is called before anything is created, so a count
// over the limit gives nothing at all instead of a part; a count equal to the limit passes.
bool GiveCountRefused(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const TItem& std,
                      std::int64_t count, const char* sCmd) {
  if (count <= ScriptGiveLimit(std)) return false;
  ScriptActionError(npc, player,
                    "数量超出上限:" + std::to_string(count) + " (最多 " + std::to_string(ScriptGiveLimit(std)) + ")",
                    info, sCmd);
  return true;
}

// GIVE's NewItem (box contents take the NPC's own origin form).
void GiveNewItem(TNormNpc& npc, TPlayObject& p, const TItem& std, std::int32_t stack, const std::string& valueList,
                 const TItemSrcRec& origin) {
  // The stack size, value list and origin are not used for a box.
  if (IsTreasureBox(std)) {
    GiveOpenBox(npc, p, std, "GIVE", 0, TBoxPlace::Bag, {}, 0);
    return;
  }
  auto it = GiveNewInstance(p, std);
  if (!it) return;
  TagNpcOrigin(p, *it, origin);
  // 0 stands for an item that does not stack and leaves the stack count as the copy set it.
  if (stack > 0) it->SetnOverLap(stack);
  ApplyGiveValueList(*it, valueList);
  std.RandomUpgradeItemEx(it.get(), 3);
  // This mode starts at durability 1 with a scaled maximum: a DuraMax of 5 gives 50000. It is
  // written after the random upgrade, so these are the values that stand.
  if (std.StdMode == 49) {
    it->SetDura(1);
    it->DuraMax = static_cast<std::int32_t>(std.DuraMax * 10000);
  }
  p.BeforeAdditemtoBag(*it, false);
  TUserItem* raw = it.get();
  // The log fields are copied out first because AddItemToBag can take the item over, after which
  // it can no longer be read here. The log therefore shows the number the item had before it
  // entered the bag.
  const std::int64_t mi = raw->GetMakeIndex();
  const std::string smi = raw->GetsMakeIndex();
  const std::string text = UserItemAsString(raw, true);
  if (p.AddItemToBag(it, false, 0, false)) {
    // Just definitions with the record flag are logged, and just on success. nTotal is the raw
    // stack size, so it is 0 for an item that does not stack.
    if (std.btRecordLog) {
      TItemLogRec rec;
      rec.nIdent = LOG_NPC_Make;
      rec.Actor = &p;
      rec.nMakeIndex = mi;
      rec.nItemIdx = std.nIdx;
      rec.nCount = StackPieces(stack);
      rec.nTotal = stack;
      rec.sReason = NpcMemoReason(npc);
      rec.sMakeIndex = smi;
      rec.sItemText = text;
      rec.Related = &npc;
      WriteItemLog(rec);
    }
    return;
  }
  // A refusal may already have emptied the pointer, for instance when the item went out by mail.
  if (it) DropRefusedItem(npc, p, std::move(it), "2-");
}

}  // namespace

namespace {

// The name and count of GIVE and GIVEONITEM (parameters n and n + 1); a
// bad one is reported as "GIVE". Gold is paid here. False: nothing more.
bool GiveHead(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, int n, bool sendMoney,
              TPlayObject*& p, std::string& name, std::int64_t& count) {
  // A bad name or count is reported even without a player; a null player alone ends the command
  // silently.
  p = ActPlayer(player);
  name = GiveName(player, info.Param(n));
  count = GiveCount(player, info.Param(n + 1), info.NParam(n + 1));
  if (count <= 0 || name.empty()) {
    ScriptActionError(npc, player, "", info, "GIVE");
    return false;
  }
  if (!p) return false;
  // For gold, false means the command is finished, not that it failed. The count is known to be
  // above 0 here, so the unsigned cast cannot wrap.
  if (!SameTextAscii(name, kGiveGoldName)) return true;
  p->IncGold(static_cast<std::uint64_t>(count), NpcMemoReason(npc));
  if (sendMoney) p->SendMoney();
  return false;
}

}  // namespace

void ActionOfGiveItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const TItemSrcRec& origin) {
  TPlayObject* p = nullptr;
  std::string name;
  std::int64_t count = 0;
  if (!GiveHead(npc, player, info, 1, false, p, name, count)) return;
  // The name CurItem copies the item the player is using at the moment. If there is none, the name
  // falls through to the ordinary definition lookup.
  if (SameTextAscii(name, "CurItem") && p->m_CurEatItem) {
    auto it = std::make_unique<TUserItem>();
    it->CloneFrom(p->m_CurEatItem);
    // A copy is a new item: it must not carry the original's identity.
    const TGameConfig* cfg = g_DataConfig.Get();
    it->ResetMakeIndex(GetVirtualItemNumber(), cfg ? cfg->nServerId : 0);
    // The count replaces the stack size just when the original is a stack: copying a stack of 5
    // with a count of 3 gives a stack of 3. A single item yields one copy whatever the count.
    if (it->GetnOverLap() > 1) it->SetnOverLap(static_cast<std::int32_t>(count));
    p->BeforeAdditemtoBag(*it, false);
    LogScriptItem(LOG_NpcGive, *p, *it, StdItemOf(it->GetwIndex()), 0, NpcMemoReason(npc), nullptr);
    AddOrDrop(npc, *p, std::move(it), "2-");
    return;
  }
  TItemMagange* mgr = ItemManager();
  const TItem* std = mgr ? mgr->GetItem(std::string_view(name)) : nullptr;
  if (!std) return;
  if (GiveCountRefused(npc, player, info, *std, count, "GIVE")) return;
  // A stack size below 2 means one instance per piece, and each goes through the bag on its own.
  if (std->nOverLap < 2) {
    for (std::int64_t i = 0; i < count; ++i) GiveNewItem(npc, *p, *std, 0, info.sParam3, origin);
    return;
  }
  // Cuts the count into full stacks and a remainder: 250 with a stack size of 100 gives 100, 100
  // and 50.
  for (std::int64_t left = count; left > 0;) {
    const std::int64_t n = std::min<std::int64_t>(std->nOverLap, left);
    left -= n;
    GiveNewItem(npc, *p, *std, static_cast<std::int32_t>(n), info.sParam3, origin);
  }
}

// The placement comes first here, so the name is parameter 2 and the count parameter 3. One
// instance is made per call; the count sets its stack size if the definition stacks.
void ActionOfGiveOnItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = nullptr;
  std::string name;
  std::int64_t count = 0;
  if (!GiveHead(npc, player, info, 2, true, p, name, count)) return;
  TItemMagange* mgr = ItemManager();
  if (!mgr || mgr->GetStdItemIdx(name) <= 0) return;
  const TItem* std = mgr->GetItem(std::string_view(name));
  if (!std) return;
  if (GiveCountRefused(npc, player, info, *std, count, "GIVEONITEM")) return;
  const std::int32_t placeParam = static_cast<std::int32_t>(info.nParam3);
  if (IsTreasureBox(*std)) {
    GiveOpenBox(npc, *p, *std, "GIVE", 0, TBoxPlace::OnItem, info.sParam1, placeParam);
    return;
  }
  auto it = GiveNewInstance(*p, *std);
  if (!it) return;
  TagNpcOrigin(*p, *it);
  // One stack of the whole count, not cut at the definition's stack size.
  if (std->nOverLap >= 2) it->SetnOverLap(static_cast<std::int32_t>(count));
  ApplyGiveValueList(*it, info.sParam4);
  if (std->StdMode == 49) {
    it->SetDura(1);
    it->DuraMax = static_cast<std::int32_t>(std->DuraMax * 10000);
  }
  std->RandomUpgradeItemEx(it.get(), 3);
  // A free bag place is required even though the item is to be worn. The test comes before the
  // real number is drawn, so an item dropped here still has its virtual one.
  if (!p->IsEnoughBag(1)) {
    DropRefusedItem(npc, *p, std::move(it), "4-");
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  // The item does not enter through the bag, so its real number is assigned here. Both log lines
  // follow it to show the new number, and both precede AddOnItem, which may take the item away.
  it->ResetMakeIndex(GetItemNumberEx(p->m_sUserID), cfg ? cfg->nServerId : 0);
  LogScriptItem(LOG_ChgMakeIndex, *p, *it, std, 0, "3-物品ID更新为 " + std::to_string(it->GetMakeIndex()), &npc);
  LogScriptItem(LOG_NPC_Make, *p, *it, std, std->nOverLap >= 2 ? count : 0, NpcMemoReason(npc), &npc);
  if (!p->AddOnItem(it, info.sParam1, placeParam) && it) DropRefusedItem(npc, *p, std::move(it), "4-");
}

void ActionOfGiveStateItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const std::string name = GiveName(player, info.sParam1);
  TItemMagange* mgr = ItemManager();
  if (name.empty()) {
    ScriptActionError(npc, player, "", info, "GIVESTATEITEM");
    return;
  }
  if (!mgr || mgr->GetStdItemIdx(name) <= 0) return;
  const TItem* std = mgr->GetItem(std::string_view(name));
  if (!std) {
    ScriptActionError(npc, player, "", info, "GIVESTATEITEM");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // A count of 0 means 1 and a negative one gives nothing. Unlike GIVE, the count is taken as a
  // plain number and not looked up as a variable.
  std::int64_t count = info.nParam2 == 0 ? 1 : info.nParam2;
  if (count < 0) return;
  if (GiveCountRefused(npc, player, info, *std, count, "GIVESTATEITEM")) return;
  const std::int64_t flags[8] = {info.nParam3, info.nParam4, info.nParam5, info.nParam6,
                                 info.nParam7, info.nParam8, info.nParam9, info.nParam10};
  // The last weight is 256, not 128, so the table cannot be replaced by a shift. A flag counts
  // when it is exactly 1: with the first, third and eighth set, bind is 1 + 4 + 256 = 261.
  constexpr std::int32_t kWeights[8] = {1, 2, 4, 8, 16, 32, 64, 256};
  std::int32_t bind = 0;
  for (int i = 0; i < 8; ++i)
    if (flags[i] == 1) bind += kWeights[i];
  const TGameConfig* cfg = g_DataConfig.Get();
  // With a full bag nothing is created unless the configuration mails the overflow.
  auto mayAdd = [&] { return p->IsEnoughBag(1) || (cfg && cfg->boBagAddSendMail); };
  // Builds, binds and places one instance; a stack of 0 means an item that does not stack. The
  // bind sum goes into added value 1, the same place box contents use.
  auto giveOne = [&](std::int32_t stack) {
    auto it = GiveNewInstance(*p, *std);
    if (!it) return;
    if (stack > 0) it->SetnOverLap(stack);
    if (std->StdMode == 49) {
      it->SetDura(1);
      it->DuraMax = static_cast<std::int32_t>(std->DuraMax * 10000);
    }
    it->SetAddValue(1, bind);
    TagNpcOrigin(*p, *it);
    std->RandomUpgradeItemEx(it.get(), 3);
    p->BeforeAdditemtoBag(*it, false);
    LogScriptItem(LOG_NPC_Make, *p, *it, std, 0, NpcMemoReason(npc), &npc);
    AddOrDrop(npc, *p, std::move(it), "2-");
  };
  if (std->nOverLap < 2) {
    for (std::int64_t i = 0; i < count; ++i) {
      // Asked again for every piece, because earlier ones fill the bag. Pieces that find no room
      // are skipped, not dropped.
      if (!mayAdd()) continue;
      if (IsTreasureBox(*std))
        GiveOpenBox(npc, *p, *std, "GIVESTATEITEM", bind, TBoxPlace::Bag, {}, 0);
      else
        giveOne(0);
    }
    return;
  }
  // For stacks the question is asked once, so later stacks that no longer fit are left to
  // AddOrDrop.
  if (!mayAdd()) return;
  for (std::int64_t left = count; left > 0;) {
    const std::int64_t n = std::min<std::int64_t>(std->nOverLap, left);
    left -= n;
    giveOne(static_cast<std::int32_t>(n));
  }
}

namespace {

// GIVES and GIVEITEMS: "id#count[#bind]" entries joined by "&".
void GiveEntries(TNormNpc& npc, TPlayObject& p, const std::string& list, bool withBind) {
  TItemMagange* mgr = ItemManager();
  // Currency payments carry this reason for GIVES as well.
  const std::string reason = NpcCmdReason(npc, "GIVEITEMS");
  for (const std::string& entry : SplitKeepingEmpty(list, '&')) {
    if (entry.empty()) continue;
    const std::vector<std::string> f = SplitKeepingEmpty(entry, '#');
    std::int64_t id = Str_ToInt64(f[0], 0);
    // GIVES also accepts an item name: text that reads as 0 is looked up in the definitions.
    // GIVEITEMS takes numbers.
    if (withBind && id == 0 && mgr) id = mgr->GetStdItemIdx(f[0]);
    // An absent or unreadable count gives 1.
    const std::int64_t count = f.size() > 1 ? Str_ToInt64(f[1], 1) : 1;
    const std::int64_t bind = withBind && f.size() > 2 ? Str_ToInt64(f[2], 0) : 0;
    // Ids from 100 up go to the bag, lower ones are currencies: "150#2#1&5#1000" gives two of item
    // 150 with bind 1 and pays 1000 of currency 5. The clamp keeps the count within 32 bits, so
    // 5000000000 becomes 1073741824 instead of wrapping.
    if (id >= kGiveCurrencyBelow) {
      p.Bagt().AddIndexItem(static_cast<std::int32_t>(id), static_cast<std::int32_t>(std::clamp<std::int64_t>(count, -1, 1 << 30)),
                            static_cast<std::int32_t>(bind), withBind ? ditNpc : ditNone);
    } else if (id >= 0 && count > 0) {
      p.ChangeMoney(static_cast<std::int32_t>(id), '+', static_cast<std::uint64_t>(count), 0, reason, true);
    }
  }
}

}  // namespace

void ActionOfGIVES(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (TPlayObject* p = ActPlayer(player)) GiveEntries(npc, *p, info.sParam1, true);
}

void ActionOfGiveItems(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (TPlayObject* p = ActPlayer(player)) GiveEntries(npc, *p, info.sParam1, false);
}

// Gives nothing; it sends the client a message with the text of sParam2, and an empty text sends
// none.
void ActionOfNotHintItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam2.empty()) return;
  if (TPlayObject* p = ActPlayer(player))
    p->SendDefMessage(SM_NOTHINTITEM, info.nParam1, info.nParam3, 0, 0, info.sParam2);
}

void RegisterItemGiveActions() {
  // GIVE needs the extended form because its items carry the origin of the running script, which
  // the plain handler signature does not pass.
  RegisterNpcActionEx(50, [](TNpcActionCtx& ctx, TQuestActionInfo& info) {
    ActionOfGiveItem(ctx.npc, ctx.target, info, ctx.run.origin);
  });
  RegisterNpcAction(527, &ActionOfGiveOnItem);
  RegisterNpcAction(383, &ActionOfGiveStateItem);
  RegisterNpcAction(733, &ActionOfGIVES);
  RegisterNpcAction(78, &ActionOfGiveItems);
  RegisterNpcAction(743, &ActionOfNotHintItem);
}

}  // namespace quarn
