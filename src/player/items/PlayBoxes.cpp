// The player's item boxes: the NPC item slots (a bag item marked as lying
// in slot n, the slot holding a copy; scripts read it as $BOXITEM[n].KEY)
// and the key-opened treasure boxes with their nine cards, re-draws and
// the collected prize.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

// ClientOpenBox accepts a pair only when the box has StdMode 31, the key has StdMode 40 and both
// carry the same Shape: a box of Shape 4 needs a key of Shape 4.
constexpr std::int16_t kBoxStdMode = 31, kKeyStdMode = 40;
// Draw attempts before a box is taken as one that cannot be drawn: every
// attempt accepts an entry with chance (99 - rate) / 100, so data that can
// draw at all is accepted within far fewer attempts.
constexpr int kDrawAttempts = 10000;
// Upper limit of cards from JiaItems in one draw. With nine cards, a completed fill therefore
// takes at least two of cards 1 to 8 from CanItems.
constexpr int kDecoys = 6;
constexpr std::int32_t kPrizeTextVar = 600;  // "S0"

// Null stands for an empty slot, a copy with index 0 and an index without a definition alike, so
// callers need one test only.
const TItem* SlotStd(const std::unique_ptr<TUserItem>& slot) {
  return slot && slot->GetwIndex() != 0 ? StdItemOf(slot->GetwIndex()) : nullptr;
}

bool SlotFilled(const std::unique_ptr<TUserItem>& slot) { return slot && slot->GetwIndex() != 0; }

std::string UpperAsciiText(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The prize: accepts a random entry whose rate a random 0..99 exceeds and
// whose id is not 0; false when none is accepted within the attempts.
bool DrawPrize(const std::vector<TAddAbilInfo>& list, TAddAbilInfo& out) {
  // Leaves before GameRandom is asked for a range of 0.
  if (list.empty()) return false;
  for (int i = 0; i < kDrawAttempts; ++i) {
    const TAddAbilInfo& e = list[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(list.size())))];
    // A higher btJob makes the entry rarer: rate 0 is accepted on rolls 1 to 99, rate 98 only on a
    // roll of 99, and rate 99 on none. An entry with id 0 uses up the attempt.
    if (GameRandom(100) > e.btJob && e.btID != 0) {
      out = e;
      return true;
    }
  }
  return false;
}

// Tests the acceptance rule of the draws without rolling, so that a list which can give nothing is
// refused up front. needId is set for the prize list, because DrawPrize also turns down id 0.
bool Drawable(const std::vector<TAddAbilInfo>& list, bool needId) {
  for (const TAddAbilInfo& e : list)
    if (e.btJob < 99 && (!needId || e.btID != 0)) return true;
  return false;
}

}  // namespace

void TPlayObject::ClientAddBoxItem(const std::string& sMsg) {
  // With exceptions switched off, malformed text gives a discarded value, which fails the
  // is_object test below instead of throwing.
  const nlohmann::json j = nlohmann::json::parse(sMsg, nullptr, false);
  std::int64_t n = -1;
  if (!j.is_object() || !PlayJsonInt(j, "index", n) || n < 0 || n >= kItemBoxCount) {
    PlayBadBody(*this, "CM_ADDBOXITEM");
    return;
  }
  TUserItem* item = Bagt().GetItems(PlayJsonText(j, "SMakeIndex"));
  // An item already marked with a slot number is refused, so one bag item cannot lie in two slots.
  if (!item || item->btWhere != kBagWherePlain) return;
  std::unique_ptr<TUserItem>& slot = m_BoxItemArr[static_cast<std::size_t>(n)];
  // A filled slot is swapped: the bag item behind the old copy becomes plain again and is sent
  // back to the client before the new one moves in.
  if (SlotFilled(slot))
    if (TUserItem* old = Bagt().GetOkBoxItems(slot->MakeIndexEx(), slot->btWhere)) {
      old->btWhere = kBagWherePlain;
      SendAddItem(*old, kBagWherePlain, 0);
    }
  // Only the client is told that the item is gone. The object stays in the bag, and btWhere alone
  // ties it to the slot.
  SendDelItems(*item, 0);
  item->btWhere = static_cast<std::int8_t>(n);
  if (!slot) slot = std::make_unique<TUserItem>();
  // The copy is made after btWhere is set, so it carries the slot number too. GetOkBoxItems later
  // finds the bag item by the copy's make index and that number.
  slot->CloneFrom(item);
  m_btAddBoxItemIndex = static_cast<std::uint8_t>(n);
  SendDefMessage(SM_ADDBOXITEM, n, 0, 0, 0, UserItemToClient(*slot, m_sUserID));
  // The label runs last, when mark and copy are both in place, so its script can already read
  // $BOXITEM for this slot. Slot 2 runs "@ItemIntoBox2".
  if (IWorldNpc* npc = DialogMerchantById(PlayJsonText(j, "npcid")))
    PlayerScriptHost().GotoLable(npc, this, "@ItemIntoBox" + std::to_string(m_btAddBoxItemIndex));
}

void TPlayObject::ClientBoxItemToBag(const std::string& sMsg) {
  const nlohmann::json j = nlohmann::json::parse(sMsg, nullptr, false);
  std::int64_t n = -1;
  if (!j.is_object() || !PlayJsonInt(j, "index", n) || n < 0 || n >= kItemBoxCount) {
    PlayBadBody(*this, "CM_BOXITEMTOBAG");
    return;
  }
  std::unique_ptr<TUserItem>& slot = m_BoxItemArr[static_cast<std::size_t>(n)];
  if (!SlotFilled(slot)) return;
  // The copy only identifies the item; what goes back to the player is the bag's own object, and
  // without it the request ends with no answer.
  TUserItem* item = Bagt().GetOkBoxItems(slot->MakeIndexEx(), slot->btWhere);
  if (!item) return;
  // Drops the link to this item, since it leaves the box here.
  if (Getm_LinkPickItem() == item) setm_LinkPickItem(nullptr);
  SendAddItem(*item, kBagWherePlain, 0);
  item->btWhere = kBagWherePlain;
  // Emptied only after the lookup, which needs the copy's make index, and before the label, whose
  // script then reads the slot as empty.
  slot.reset();
  SendDefMessage(SM_BOXITEMTOBAG, n, 0, 0, 0, {});
  if (IWorldNpc* npc = DialogMerchantById(PlayJsonText(j, "npcid")))
    PlayerScriptHost().GotoLable(npc, this, "@ItemOutBox" + std::to_string(n));
}

// The slot labels run only on the merchant whose dialog the player has
// open: a client cannot make any merchant of the map run them.
IWorldNpc* TPlayObject::DialogMerchantById(const std::string& sID) {
  if (!m_PEnvir || sID.empty()) return nullptr;
  IWorldNpc* npc = PlayerScriptHost().FindMapMerchantById(m_PEnvir, sID);
  if (!npc || !ValidNpc(npc)) return nullptr;
  if (npc != m_CurrNPC) {
    OutDebugLog("[TPlayObject] " + m_sCharName + " names merchant " + sID + " whose dialog is not open; no label");
    return nullptr;
  }
  return npc;
}

// Resolves one $BOXITEM expression against the slot's copy and gives empty text for whatever it
// cannot resolve. For "$BOXITEM[2].NAME" the brackets are at 8 and 10, so num is "2" and key is
// "NAME".
std::string TPlayObject::GetOkItem(const std::string& sMsg) {
  if (sMsg.find("$BOXITEM") == std::string::npos) return {};
  const std::size_t lb = sMsg.find('['), rb = sMsg.find(']'), dot = sMsg.find('.');
  if (lb == std::string::npos || rb == std::string::npos || rb < lb || dot == std::string::npos) return {};
  const std::string num = sMsg.substr(lb + 1, rb - lb - 1);
  // Digits only, and three at most, so std::stoi can neither throw nor overflow; "999" parses and
  // then fails the range check.
  if (num.empty() || num.size() > 3 || !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const int n = std::stoi(num);
  if (n < 0 || n >= kItemBoxCount) return {};
  const std::unique_ptr<TUserItem>& slot = m_BoxItemArr[static_cast<std::size_t>(n)];
  const TItem* std = SlotStd(slot);
  if (!std) return {};
  const TUserItem& it = *slot;
  // Upper-casing lets scripts write ".name" as well. The key runs to the end of the text, so
  // trailing characters make it unknown.
  const std::string key = UpperAsciiText(sMsg.substr(dot + 1));
  auto s = [](std::int64_t v) { return std::to_string(v); };
  // Upper bounds add the piece's own value to the definition's: a definition value of 10 and an
  // IntVal of 3 give "13". The L keys below read the definition alone.
  auto high = [&](int attr, int val) { return s(std->GetItemAddValue(attr) + it.IntVal(val)); };
  if (key == "INDEX") return s(std->nIdx);
  if (key == "NAME") return std->Name;
  if (key == "NAME_G") return GetItemName(it);
  if (key == "DURA") return s(it.GetDura());
  if (key == "DURAMAX") return s(it.DuraMax);
  if (key == "MAKEINDEX") return it.MakeIndexEx();
  if (key == "STDMODE") return s(std->StdMode);
  if (key == "SHAPE") return s(std->Shape);
  if (key == "LOOKS") return s(std->Looks);
  if (key == "LAC") return s(std->GetItemAddValue(9));
  if (key == "LMAC") return s(std->GetItemAddValue(11));
  if (key == "LDC") return s(std->GetItemAddValue(3));
  if (key == "LMC") return s(std->GetItemAddValue(5));
  if (key == "LSC") return s(std->GetItemAddValue(7));
  if (key == "HAC") return high(10, 0);
  if (key == "HMAC") return high(12, 1);
  if (key == "HDC") return high(4, 2);
  if (key == "HMC") return high(6, 3);
  if (key == "HSC") return high(8, 4);
  if (key == "COUNT") return s(it.GetnOverLap());
  if (key == "COLOR") return s(std->Color);
  if (key == "HP") return s(std->nHP);
  if (key == "MP") return s(std->nMP);
  // The indices follow no order, so they cannot be computed from the key. VALUE9 and VALUE10 have
  // no row and fall through to the empty text.
  static constexpr std::pair<const char*, int> kValues[] = {{"VALUE0", 30}, {"VALUE1", 32}, {"VALUE2", 20},
                                                            {"VALUE3", 21}, {"VALUE4", 22}, {"VALUE5", 23},
                                                            {"VALUE6", 26}, {"VALUE7", 24}, {"VALUE8", 25},
                                                            {"VALUE11", 31}};
  for (const auto& [name, idx] : kValues)
    if (key == name) return s(it.IntVal(idx));
  if (key == "UPGRADECOUNT") return s(it.GetAddValue(3));
  if (key == "INSURANCECURRENCY") return s(std->InsureType);
  if (key == "INSURANCEGOLD") return s(std->InsureGold);
  if (key == "INSURANCECOUNT") return s(it.GetValue(45));
  return {};
}

// Draws first and spends afterwards, so a refused draw costs neither box nor key. The client gets
// 0 for success, 2 for a missing or unspendable item, 3 for a pair that does not match, or the
// code of DoOpenBoxEx.
void TPlayObject::ClientOpenBox(const std::string& nItemIdx, const std::string& nKeyItemIdx) {
  std::int32_t code = 1;
  std::string sRet;
  TUserItem* box = Bagt().GetItems(nItemIdx);
  TUserItem* key = Bagt().GetItems(nKeyItemIdx);
  if (!box || !key || box == key) {
    code = 2;
  } else {
    const TItem* bs = StdItemOf(box->GetwIndex());
    const TItem* ks = StdItemOf(key->GetwIndex());
    if (!bs || !ks || bs == ks || bs->StdMode != kBoxStdMode || ks->StdMode != kKeyStdMode || bs->Shape != ks->Shape) {
      code = 3;
    } else {
      // DoOpenBoxEx overwrites m_LastBoxData, so the earlier state is kept here in case the draw
      // has to be undone.
      const TPlayLastBoxData before = m_LastBoxData;
      // The definition's Shape serves as box id and its Source as the number of re-draws.
      code = DoOpenBoxEx(static_cast<std::int32_t>(bs->Shape), sRet, bs->Source);
      if (code == 0) {
        // The script of the draw may have moved the box or the key, and a bag
        // that cannot give them up (the cross server's) spends nothing: a draw
        // whose box and key are not both spent is taken back.
        const bool spent =
            Bagt().GetItems(nKeyItemIdx) != nullptr && Bagt().TakeItemEx(nItemIdx, 1, this, 0, "NPC收回ex");
        // The key is looked up first and the && stops there, so the box is not taken once the key
        // is gone. After the draw only the ids are used, because the script may have invalidated
        // the box and key pointers.
        if (!spent) {
          OutDebugLog("[TPlayObject] " + m_sCharName + ": box " + nItemIdx + " or key " + nKeyItemIdx +
                      " could not be spent; the draw is taken back");
          m_LastBoxData = before;
          sRet.clear();
          code = 2;
        } else if (!Bagt().TakeItemEx(nKeyItemIdx, 1, this, 0, "NPC收回ex")) {
          OutErrorLog("[TPlayObject] " + m_sCharName + ": key " + nKeyItemIdx + " of an opened box was not spent");
        }
      }
    }
  }
  // Every path answers here, with the re-draw count read after a possible restore. The second
  // number tells the steps apart: 1 for opening, 2 for a re-draw, 3 for collecting.
  SendDefMessage(SM_OPENITEMBOXRET, code, 1, m_LastBoxData.nCanCount, 0, sRet);
}

// Fills m_LastBoxData with card 0 as the prize and the other cards around it, and puts the card
// list for the client into sRet. Returns 0, or 5 without a configuration, 6 when nothing can be
// drawn and 7 when the script refuses.
std::int32_t TPlayObject::DoOpenBoxEx(std::int32_t nABoxId, std::string& sRet, std::int32_t nACount) {
  // N0 is set before the label, so the script can tell which box is being opened.
  Vart().SetVar(GetValNameNo("N0"), nABoxId, "");
  if (FuncNpcCallStop("@CanOpenBox", {})) return 7;
  auto list = ItemSideTables().BoxList.Get();
  const TBoxConfig* cfg = list ? FindBoxConfig(*list, std::to_string(nABoxId)) : nullptr;
  if (!cfg) return 5;
  // Both lists are needed, while JiaItems may be empty and then simply supplies no decoys.
  if (cfg->DefItems.empty() || cfg->CanItems.empty()) return 6;
  if (!Drawable(cfg->DefItems, true) || !Drawable(cfg->CanItems, false)) {
    OutErrorLogF("[TPlayObject] box %d has no entry that can be drawn (every rate 99 or above, or no item); not opened",
                 nABoxId);
    return 6;
  }
  TPlayLastBoxData& d = m_LastBoxData;
  TAddAbilInfo e;
  // With id 0 in card 0, ClientGetBoxItem pays nothing if the draw below fails.
  d.RandomItems[0].nId = 0;
  if (!DrawPrize(cfg->DefItems, e)) return 6;
  d.RandomItems[0] = TBoxCard{e.btID, SatInt32(e.nValue), e.btJob, false};
  // One attempt at each round for the card in turn: a failed one leaves it
  // to a decoy's attempt, and the next round tries the card again.
  int p = 1, decoys = kDecoys;
  // Bounds the fill, whose number of rounds depends on the rolls.
  int guard = 0;
  while (p < kBoxCardCount && guard++ < kDrawAttempts) {
    d.RandomItems[static_cast<std::size_t>(p)].nId = 0;
    const TAddAbilInfo& can =
        cfg->CanItems[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(cfg->CanItems.size())))];
    if (GameRandom(100) > can.btJob) {
      d.RandomItems[static_cast<std::size_t>(p)] = TBoxCard{can.btID, SatInt32(can.nValue), can.btJob, false};
      ++p;
    }
    if (p < kBoxCardCount && d.RandomItems[static_cast<std::size_t>(p)].nId == 0 && decoys > 0 &&
        !cfg->JiaItems.empty()) {
      const TAddAbilInfo& jia =
          cfg->JiaItems[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(cfg->JiaItems.size())))];
      if (GameRandom(100) > jia.btJob) {
        d.RandomItems[static_cast<std::size_t>(p)] = TBoxCard{jia.btID, SatInt32(jia.nValue), jia.btJob, true};
        --decoys;
        ++p;
      }
    }
  }
  d.nBoxId = nABoxId;
  // A Source of 0 or less still grants one re-draw; a Source of 3 grants three.
  d.nCanCount = std::max(1, nACount);
  d.nReOpenCount = 0;
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  // The client learns item and count only; rate and decoy mark stay on the server for
  // ClientReOpenBox.
  for (int i = 0; i < kBoxCardCount; ++i) {
    const TBoxCard& c = d.RandomItems[static_cast<std::size_t>(i)];
    arr.push_back({{"Index", i}, {"ItemId", c.nId}, {"Count", c.nCount}});
  }
  sRet = arr.dump();
  return 0;
}

// Replaces the prize with one of the other cards for one unit of nCanCount. Answers 0 with the
// card's index, 1 when no box is open, or 2 when the re-draw is refused.
void TPlayObject::ClientReOpenBox() {
  std::int32_t code = 2;
  std::int32_t drawn = 0;
  TPlayLastBoxData& d = m_LastBoxData;
  if (d.nBoxId < 1) {
    code = 1;
  } else {
    // Raised just before the label, so the re-draw is allowed unless the flag is cleared while the
    // label runs.
    m_qfTempBoolean = true;
    FuncNpcCallEx("@CanReOpenBox" + std::to_string(d.nBoxId), {});
    bool any = false;
    for (int i = 1; i < kBoxCardCount; ++i) {
      const TBoxCard& c = d.RandomItems[static_cast<std::size_t>(i)];
      // The same limit as in the roll below: decoys and cards of rate 99 or more cannot be taken,
      // and a re-draw is charged only if another card exists.
      if (!c.boJia && std::min(c.nRate, 100) < 99) any = true;
    }
    if (m_qfTempBoolean && d.nCanCount >= 1 && any) {
      ++d.nReOpenCount;
      --d.nCanCount;
      // Even a single takeable card of rate 98 among eight is hit with chance 1/8 times 1/100 per
      // try, about twelve times in 10000 tries.
      for (int tries = 0; tries < kDrawAttempts; ++tries) {
        const int i = 1 + GameRandom(kBoxCardCount - 1);
        const TBoxCard& c = d.RandomItems[static_cast<std::size_t>(i)];
        if (c.boJia) continue;
        if (GameRandom(100) > std::min(c.nRate, 100)) {
          // The card is copied, not moved, so it keeps its place and a later re-draw can pick it
          // again.
          d.RandomItems[0] = c;
          drawn = i;
          code = 0;
          break;
        }
      }
    } else if (m_qfTempBoolean && d.nCanCount >= 1) {
      OutErrorLogF("[TPlayObject] box %d of %s has no card a re-draw can take; nothing spent", d.nBoxId,
                   m_sCharName.c_str());
    }
  }
  SendDefMessage(SM_OPENITEMBOXRET, code, 2, drawn, 0, {});
}

// Pays out card 0 and closes the box. Without an open box, or with a prize lacking id or count, it
// answers 1 and changes nothing.
void TPlayObject::ClientGetBoxItem() {
  TPlayLastBoxData& d = m_LastBoxData;
  const TBoxCard prize = d.RandomItems[0];
  if (d.nBoxId < 1 || prize.nId == 0 || prize.nCount <= 0) {
    SendDefMessage(SM_OPENITEMBOXRET, 1, 3, 0, 0, {});
    return;
  }
  const std::int32_t boxId = d.nBoxId;
  Bagt().AddIndexItem(prize.nId, prize.nCount, 0, ditBox);
  // The name has to be in the text variable before the label below, whose script can then show it.
  if (const TItem* std = StdItemOf(prize.nId)) Vart().SetStringVal(kPrizeTextVar, std->Name, "");
  FuncNpcCallEx("@GetBoxsItem" + std::to_string(boxId), {});
  m_LastBoxData = TPlayLastBoxData{};
  // An id below 1 makes both this method and ClientReOpenBox refuse, so a prize is paid once per
  // opened box.
  m_LastBoxData.nBoxId = -1;
  SendDefMessage(SM_OPENITEMBOXRET, 0, 3, 0, 0, {});
}

namespace {

bool OpAddBoxItem(TPlayObject& p, TProcessMessage& m) {
  p.ClientAddBoxItem(ClientBodyText(m.sMsg));
  return false;
}

bool OpBoxItemToBag(TPlayObject& p, TProcessMessage& m) {
  p.ClientBoxItemToBag(ClientBodyText(m.sMsg));
  return false;
}

// Serves both open messages; a body that is no JSON object is reported under the first one's name.
bool OpOpenBox(TPlayObject& p, TProcessMessage& m) {
  const nlohmann::json j = nlohmann::json::parse(ClientBodyText(m.sMsg), nullptr, false);
  if (!j.is_object()) {
    PlayBadBody(p, "CM_OPENITEMBOX2");
    return false;
  }
  p.ClientOpenBox(PlayJsonText(j, "SMakeIndex"), PlayJsonText(j, "SKeyMakeIndex"));
  return false;
}

// Needs no body, since m_LastBoxData holds all the state of the opened box.
bool OpReOpenBox(TPlayObject& p, TProcessMessage&) {
  p.ClientReOpenBox();
  return false;
}

bool OpGetBoxItem(TPlayObject& p, TProcessMessage&) {
  p.ClientGetBoxItem();
  return false;
}

}  // namespace

void InstallPlayerBoxRows() {
  RegisterPlayOperate(CM_ADDBOXITEM, "CM_ADDBOXITEM", &OpAddBoxItem);
  RegisterPlayOperate(CM_BOXITEMTOBAG, "CM_BOXITEMTOBAG", &OpBoxItemToBag);
  RegisterPlayOperate(CM_OPENITEMBOX2, "CM_OPENITEMBOX2", &OpOpenBox);
  RegisterPlayOperate(CM_OPENITEMBOX2_NEW, "CM_OPENITEMBOX2_NEW", &OpOpenBox);
  RegisterPlayOperate(CM_REOPENITEMBOX, "CM_REOPENITEMBOX", &OpReOpenBox);
  RegisterPlayOperate(CM_GETITEMBOX, "CM_GETITEMBOX", &OpGetBoxItem);
}

}  // namespace quarn
