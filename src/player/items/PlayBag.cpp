// The player's bag: the owner side of TBagt, adding items to the bag (with
// its hooks, stacking, timed stamps, the client messages and the mail on
// overflow), giving and wearing at once, the room test, experience beads
// and the bag's client messages.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "config/fields/CustomItemFields.h"
#include "engine/mail/MailSender.h"
#include "engine/startup/Placeholders.h"
#include "engine/RefMsgBodies.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/MsgBuffer.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "foundation/globals/SysVars.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "world/thread/WorldNpc.h"
#include "player/items/PlayAim.h"
#include "player/items/PlayItemUtil.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

// Joins the player and the bag: TBagt calls its owner through this interface, and most calls pass
// straight on to the player. player is declared before bag, so it is set when the bag is built.
struct TPlayBag final : IBagOwner {
  explicit TPlayBag(TPlayObject* p) : player(p), bag(this) {}

  TPlayObject* player;
  TBagt bag;

  TBaseObject* OwnerObject() override { return player; }
  bool BagOwnerValid() override { return !player->IsNonePlayObject(); }
  bool IsHeroOwner() const override { return player->CheckHero(); }
  std::int32_t AdvBagSize() const override { return player->BagSize(); }
  void SendUpdateItem(const TUserItem& item, std::int32_t nType) override { player->SendUpdateItem(item, nType); }
  void SendDelItems(const TUserItem& item, std::int32_t nType, bool, std::int32_t reflash) override {
    player->SendDelItems(item, nType, reflash);
  }
  void SendAddItem(const TUserItem& item, std::int32_t nWhere, std::int32_t nType) override {
    player->SendAddItem(item, nWhere, nType);
  }
  void SaveToBagItem(const TUserItem& item) override { player->SaveToBagItem(item); }
  // Entries laid into the current trade offer or shown on the stall: the
  // count-takers, the timers and the index counts pass them over.
  bool CheckDealItem(const TUserItem& item) override { return player->CheckDealItem(item.GetsMakeIndex()); }
  bool IsStallItem(const TUserItem& item) override { return player->IsStallItem(&item); }
  void IniPickDropInfo(const TUserItem& item, const TItem& std) override { player->IniPickDropInfo(&item, &std); }
  void SetLinkPickItem(const TUserItem* item) override { player->setm_LinkPickItem(const_cast<TUserItem*>(item)); }
  void SetExpiredItemName(const std::string& name) override { player->m_sExpiredItemName = name; }
  void BeforeAdditemtoBag(TUserItem& item, bool flag) override { player->BeforeAdditemtoBag(item, flag); }
  bool AddItemToBag(std::unique_ptr<TUserItem>& item, bool boSendMail, std::int32_t nType, bool boFlag) override {
    return player->AddItemToBag(item, boSendMail, nType, boFlag);
  }
  void ChangeMoney(std::int32_t nIdx, char op, std::int64_t nCount, std::int32_t nCode, const std::string& sReason,
                   bool boFlag) override {
    // The cast to unsigned would turn -1 into an enormous amount, so negative counts are dropped
    // first.
    if (nCount < 0) return;
    player->ChangeMoney(nIdx, op, static_cast<std::uint64_t>(nCount), nCode, sReason, boFlag);
  }
  bool MailFromOwner(std::unique_ptr<TMailInfo>& mail, const TUserItem& item, bool& bSent) override {
    TMoveSide side;
    // The item is written down as leaving before the mail record is moved away. The result is true
    // in any case; whether the mail went out is told by bSent.
    side.out.push_back(MoveItemText(item));
    const TMailResult r = MailFromRecord(*player, std::move(mail), side);
    bSent = r == TMailResult::Stored || r == TMailResult::Forwarded;
    return true;
  }
  // Script variables by name, as the scripts read and write them (the
  // player's own, its guild's and the server's numbered and named stores).
  std::string GetValueOfName(const std::string& sVar) override {
    // The namespace is needed here: the bare name would find this member again instead of the free
    // function.
    return quarn::GetValueOfName(sVar, player->VarActor());
  }
  void SetValueOfName(const std::string& sVar, const std::string& sValue) override {
    quarn::SetValueOfName(sVar, sValue, player->VarActor());
  }
  // LOOPBAGITEMS: the label of the script NPC that asked, while it lives.
  void GotoLabel(void* npc, const std::string& sLabel) override {
    auto* n = static_cast<IWorldNpc*>(npc);
    if (n && ValidNpc(n)) PlayerScriptHost().GotoLable(n, player, sLabel);
  }
  bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) override {
    return player->FuncNpcCallStop(sLabel, args);
  }
  void FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) override {
    player->FuncNpcCallEx(sLabel, args);
  }
  bool CheckMapEvent(std::int32_t kind) override {
    player->CheckMapEvent(kind);
    return true;
  }
  bool DropItemDown(const TUserItem& item, std::int32_t nScatterRange, bool boDieDrop,
                    TBaseObject* ItemOfCreat) override {
    // The drop works on a copy, so the bag's instance is left as it is. Naming TBaseObject calls
    // the base version directly, past any override.
    TUserItem copy;
    copy.CloneFrom(&item);
    return player->TBaseObject::DropItemDown(copy, nScatterRange, boDieDrop, ItemOfCreat, player, 0, -1);
  }
  void AddDieDropList(const std::string& sName, std::int32_t nCount) override {
    player->TBaseObject::AddDieDropList(sName, nCount);
  }
};

// TPlayBag is a full type only in this file, so it has to be deleted here.
void TPlayBagDelete::operator()(TPlayBag* p) const { delete p; }
TPlayBagPtr MakePlayBag(TPlayObject* owner) { return TPlayBagPtr(new TPlayBag(owner)); }

TPlayItemHandFields::TPlayItemHandFields() = default;
TPlayItemHandFields::~TPlayItemHandFields() = default;

// There is no null test: the bag must have been made with MakePlayBag before the first call.
TBagt& TPlayObject::Bagt() { return m_PlayBag->bag; }

namespace {

// Timed item kinds (the definition's Need).
constexpr std::uint32_t kTimedFirst = 100, kTimedLast = 106;

void StampTimed(TUserItem& item, const TItem& std, bool keepRemaining) {
  // Definitions outside the timed kinds leave the item untouched.
  if (std.Need < kTimedFirst || std.Need > kTimedLast) return;
  const std::int64_t now = GetUnixTime();
  // NeedLevel counts minutes and the item keeps seconds: 30 gives 1800. An add value that is
  // already set stays, and SatInt32 holds a large product at the int32 limit.
  if (item.GetAddValue(0) == 0) item.SetAddValue(0, SatInt32(static_cast<std::int64_t>(std.NeedLevel) * 60));
  if (std.Need >= 103 && item.GetValue(46) == 0) item.SetValue(46, static_cast<std::int32_t>(std.Need));
  // Kind 105 also gets an end moment: 1800 seconds left at time 1700000000 end at 1700001800.
  // keepRemaining counts from the time stored on the item instead of the definition's full span.
  if (std.Need == 105) {
    const std::int64_t left = keepRemaining ? item.GetAddValue(0) : static_cast<std::int64_t>(std.NeedLevel) * 60;
    item.SetAddValue(4, SatInt32(left + now));
  }
  // For kind 106 NeedLevel is itself the end moment, so the seconds left replace what was set
  // above: 500 when it lies 500 seconds ahead, 0 when it has passed.
  if (std.Need == 106) item.SetAddValue(0, SatInt32(std::max<std::int64_t>(0, std.NeedLevel - now)));
}

}  // namespace

// Prepares an item that enters the bag. It may change the make index, so callers must read that
// index after this call.
void TPlayObject::BeforeAdditemtoBag(TUserItem& UserItem, bool avNeedInitDropIndex) {
  UserItem._Ownerid = m_sUserID;  // CurOwnerID
  // The first owner is written once; later owners find FsOwnerId filled and leave it alone.
  if (UserItem.GetValue(111) > 0 && UserItem.FsOwnerId.empty()) {
    UserItem.FsOwnerId = m_sUserID;
    UserItem.FsOwnerName = m_sCharName;
  }
  // A virtual make index is exchanged for a real number, drawn for the account or, without one,
  // for the user id. The old number is kept for the log line, which links the two.
  if (UserItem.FFlag == 0 && UserItem.IsVirMakeIndex()) {
    const std::int64_t old = UserItem.GetMakeIndex();
    const std::int64_t number = GetItemNumberEx(m_sAccount.empty() ? m_sUserID : m_sAccount);
    UserItem.ResetMakeIndex(number, g_DataConfig->nServerId);
    if (avNeedInitDropIndex) m_nPickDropItemMakeIndex = UserItem.MakeIndexEx();
    ItemLog(*this, LOG_ChgMakeIndex, UserItem, old, StackPieces(UserItem.GetnOverLap()), 0,
            "1-物品ID更新为 " + std::to_string(UserItem.GetMakeIndex()));
  }
}

// True means the item has been taken over, by the bag or by a mail; on false it stays with the
// caller, who must still place or drop it.
bool TPlayObject::AddItemToBag(std::unique_ptr<TUserItem>& UserItem, bool boCanMail, std::int32_t nType,
                               bool avNeedInitDropIndex) {
  if (!UserItem) return false;
  const TItem* std = StdItemOf(UserItem->GetwIndex());
  if (!std) return false;
  BeforeAdditemtoBag(*UserItem, avNeedInitDropIndex);
  // Set before the script runs, so that it can read which item is coming.
  m_nAddItemIdx = UserItem->GetwIndex();
  m_nAddItemMakeIndex = UserItem->MakeIndexEx();
  m_sAddItemName = std->Name;
  FuncNpcCallEx("@AddBagBefore", {ItemIdentText(*UserItem), std::to_string(m_nAddItemIdx), m_nAddItemMakeIndex});
  // The hook may have changed the instance; its definition is looked up again.
  std = StdItemOf(UserItem->GetwIndex());
  if (!std) return false;
  // Taken after the hook, as the mark that later tells a new entry from a merged one.
  const std::string before = UserItem->MakeIndexEx();
  if (Bagt().AddItem(UserItem, nType)) {
    // The bag owns the instance now; it (or the stack it merged into, which
    // keeps its own identity) is the last entry of the list.
    TUserItem* entry = nullptr;
    {
      std::lock_guard<std::recursive_mutex> g(Bagt().ListLock());
      const auto& list = Bagt().BagItemList();
      if (!list.empty()) entry = list.back().get();
    }
    m_bobagChange = true;
    WeightChanged();
    if (!entry) return true;
    // Place and time stamps are set before the client message and the saved text, so both carry
    // them.
    entry->btWhere = kBagWherePlain;
    StampTimed(*entry, *std, false);
    // A different make index means the item went into an existing stack, for which the client
    // needs an update; the same index means a new entry to add.
    if (entry->MakeIndexEx() != before)
      SendUpdateItem(*entry, nType);
    else
      SendAddItem(*entry, kBagWherePlain, nType);
    SaveToBagItem(*entry);
    FuncNpcCallEx("@AddBag", {ItemIdentText(*entry)});
    m_sAddItemName.clear();
    return true;
  }
  // No room for (the rest of) the item.
  const TGameConfig* cfg = g_DataConfig.Get();
  // With the server switch on, what did not fit is mailed in any case; otherwise the caller must
  // allow it and the bag must have no free place.
  if ((cfg && cfg->boBagAddSendMail) || (boCanMail && !IsEnoughBag(1))) {
    if (MailBagItem(*this, *UserItem, *std, kBagFullMailId)) {
      // The mail holds the item now, so the instance goes and the result counts as success. The
      // fields of the last bag item are emptied, since no entry was added.
      UserItem.reset();
      m_nToBagItemMakeIndex.clear();
      m_sToBagItem.clear();
      m_sAddItemName.clear();
      return true;
    }
  }
  m_sAddItemName.clear();
  return false;
}

bool TPlayObject::IsEnoughBag(std::int32_t iNeed) {
  // A hero's room depends on its level, a player's on BagSize. With 40 places, 39 entries leave
  // room for one more and 40 do not.
  const std::int32_t size = CheckHero() ? GetHeroLevelBagSize(Abil().GetLevel()) : BagSize();
  return Bagt().Count() <= size - iNeed;
}

// Puts an item into the bag and at once where sParam1 says: a number is a wear slot, "BOXITEM"
// with a number an item box, and other text means the plain bag.
bool TPlayObject::AddOnItem(std::unique_ptr<TUserItem>& UserItem, const std::string& sParam1, std::int32_t) {
  if (!UserItem) return false;
  UserItem->_Ownerid = m_sUserID;
  // Kept as a plain pointer, because the bag takes over the unique_ptr in the next step.
  TUserItem* item = UserItem.get();
  if (!Bagt().AddItemEx(UserItem)) return false;
  const std::string upper = UpperAscii(sParam1);
  std::int32_t nWhere = StrToIntDef(upper, -1);
  std::int32_t nBox = -1;
  // "BOXITEM3" is no number, so nWhere stays -1 and nBox becomes 3. Without digits nBox is -1 and
  // the item stays in the bag.
  if (nWhere == -1 && upper.find("BOXITEM") != std::string::npos)
    nBox = upper.size() > 7 ? StrToIntDef(upper.substr(7), -1) : -1;
  WeightChanged();
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boItemDropSource)
    AddSrcToItem(*item, m_PEnvir ? m_PEnvir->sMapDesc : std::string(), "NPC制造", m_sCharName,
                 static_cast<std::int32_t>(GetUnixTime()), ditNpc);
  item->btWhere = kBagWherePlain;
  const TItem* std = StdItemOf(item->GetwIndex());
  m_nAddItemIdx = item->GetwIndex();
  m_nAddItemMakeIndex = item->MakeIndexEx();
  if (std) {
    m_sAddItemName = std->Name;
    // Unlike AddItemToBag, this keeps the remaining time the item already carries.
    StampTimed(*item, *std, true);
  }
  // The text outlives the script call, which the pointer may not.
  const std::string makeIndex = item->MakeIndexEx();
  FuncNpcCallEx("@AddBag", {ItemIdentText(*item)});
  // The hook may have moved the item: it is looked up again.
  item = Bagt().GetItems(makeIndex);
  // The script has used or moved the item; adding it still counts as done.
  if (!item) {
    m_sAddItemName.clear();
    return true;
  }
  if (nWhere == -1 && nBox >= 0 && nBox < kItemBoxCount) {
    std::unique_ptr<TUserItem>& slot = m_BoxItemArr[static_cast<std::size_t>(nBox)];
    // The item shown in this box before is still in the bag list, so it is marked as plain again
    // and the client gets it back in the bag view.
    if (slot && slot->GetwIndex() > 0) {
      if (TUserItem* old = Bagt().GetOkBoxItems(slot->MakeIndexEx(), static_cast<std::int8_t>(nBox))) {
        old->btWhere = kBagWherePlain;
        SendAddItem(*old, kBagWherePlain, 0);
      }
    }
    SendDelItems(*item, 0);
    m_btAddBoxItemIndex = static_cast<std::uint8_t>(nBox);
    // The instance stays in the bag list and is only marked with its box number; the slot holds a
    // clone, which does not follow later changes.
    item->btWhere = static_cast<std::int8_t>(nBox);
    if (!slot) slot = std::make_unique<TUserItem>();
    slot->CloneFrom(item);
    SendDefMessage(SM_ADDBOXITEM, nBox, 0, 0, 0, UserItemToClient(*item, m_sUserID));
  } else if (nWhere == -1) {
    SendAddItem(*item, kBagWherePlain, 0);
  } else if ((nWhere >= 0 && nWhere <= 55) || nWhere == 60 || nWhere == 61 ||
             (nWhere >= kCustomWhereFirst && nWhere <= kCustomWhereLast && cfg &&
              !cfg->CustomUserItem(nWhere).empty())) {
    // Goes by make index, so the bag entry is found afresh.
    WearFromBag(*this, nWhere, makeIndex);
  }
  m_sAddItemName.clear();
  return true;
}

// Fills the experience beads in the bag one after another until the experience is used up or a
// bead cannot take any.
void TPlayObject::AddExpToBagItem(std::uint32_t dwExp) {
  std::int64_t exp = dwExp;
  // Each bead is filled at most once per call.
  for (int guard = 0; exp > 0 && guard < kMaxBagSize; ++guard) {
    TUserItem* bead = Bagt().GetJuLingItems();
    if (!bead) return;
    const TItem* std = StdItemOf(bead->GetwIndex());
    // NeedLevel is an upper limit here: with 40 a player of level 41 gets nothing, and 0 sets no
    // limit.
    if (!std || (std->NeedLevel > 0 && static_cast<std::int64_t>(std->NeedLevel) < uAbil->m_WAbil.Level)) return;
    if (bead->GetDura() >= bead->DuraMax) return;
    // For beads a positive add value 0 is the end moment; 0 means the bead does not expire.
    if (bead->GetAddValue(0) > 0 && bead->GetAddValue(0) < GetUnixTime()) {
      SysMsgEx(std->Name + "已过期，无法增加经验！！！", c_Red, t_World, 0);
      return;
    }
    // Shape is the percentage that goes into the bead: 50 turns 1000 experience into 500 points.
    const auto gain = static_cast<std::int64_t>(static_cast<double>(std->Shape) / 100.0 * static_cast<double>(exp));
    if (static_cast<std::int64_t>(bead->GetDura()) + gain < bead->DuraMax) {
      bead->SetDura(static_cast<std::int32_t>(bead->GetDura() + gain));
      exp = 0;
    } else {
      // The bead fills up and the rest moves on: with 200 points of room and a Shape of 50, 400 of
      // 1000 experience are used and 600 are left for the next bead.
      const std::int64_t taken = static_cast<std::int64_t>(bead->DuraMax) - bead->GetDura();
      bead->SetDura(bead->DuraMax);
      exp -= std->Shape > 0 ? std::llround(static_cast<double>(taken) * 100.0 / std->Shape) : exp;
      SysMsgEx(std->Name + "的经验已聚满！！！", c_Red, t_World, 0);
    }
    SendUpdateItem(*bead, 0);
  }
}

void TPlayObject::SaveToBagItem(const TUserItem& UserItem) {
  m_nToBagItemMakeIndex = UserItem.MakeIndexEx();
  // The serialised form (UserItemAsString without encoding), written into
  // the text's own room.
  const TMsgBuffer& b = UserItem.ToBuf(false);
  // Copied by length, because the serialised bytes may include zeros.
  m_sToBagItem.assign(reinterpret_cast<const char*>(b.Data()), b.DataLen());
}

void TPlayObject::SendAddItem(const TUserItem& UserItem, std::int32_t nParam, std::int32_t nType) {
  if (CheckHero()) return;  // a hero's items reach its master through the hero's own messages
  SendDefMessage(SM_ADDITEM, nParam, nType, 0, 0, UserItemToClient(UserItem, m_sUserID));
}

void TPlayObject::SendUpdateItem(const TUserItem& UserItem, std::int32_t nType) {
  // As in SendAddItem, a hero sends nothing itself.
  if (CheckHero()) return;
  SendDefMessage(SM_UPDATEITEM, 0, nType, 0, 0, UserItemToClient(UserItem, m_sUserID));
  // A traveller's changed item: the cross server's copy of its extras
  // follows, so the views there show the change too.
  if (m_boKuafu) m_kuafuManager.SendKuafuItemExAbil(UserItem);
}

void TPlayObject::SendDelItems(const TUserItem& UserItem, std::int32_t nType, std::int32_t reflash) {
  if (CheckHero()) return;
  // The client needs just the make index to remove an item; quoting keeps the JSON valid whatever
  // the index text holds.
  SendDefMessage(SM_DELITEM_NEW, reflash, nType, 0, 0, "{\"SMakeIndex\":" + JsonQuote(UserItem.MakeIndexEx()) + "}");
}

void TPlayObject::WeightChanged() {
  // Worked out anew from the whole bag. The field has 16 bits, so a weight of 70000 is held at
  // 65535; a bare cast would show 4464.
  const std::int64_t w = Bagt().RecalcBagWeight();
  uAbil->m_WAbil.Weight = static_cast<std::uint16_t>(std::clamp<std::int64_t>(w, 0, 65535));
  SendWeightChanged();
}

}  // namespace quarn
