// Small bag operations the client asks for: an aimed item applied to a
// target item, the upgrade dialog's item, durability repair, stack merging,
// and the visual effect numbers scripts set on an item.
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayAim.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayUseUtil.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

// StdMode of the worn item that ClientItemAddChiJiu refills; a worn item of another mode is
// refused.
constexpr std::uint16_t kRepairStdMode = 96;
// Points one repair adds, and also the least room the worn item must have.
constexpr std::int32_t kRepairPoints = 1000;
// Shapes of a used aimed item: with 50 a piece is spent once the script agrees, with 51 the item
// stays in the bag. Any other shape is answered to the client as a failed use.
constexpr std::uint32_t kAimSpends = 50, kAimKeeps = 51;
constexpr std::int32_t kEffectLastSlot = 150;

// Packing is done on unsigned values: two 16-bit numbers share one signed item value, and a set
// top bit must not spread when the upper half is shifted down.
std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::int32_t I(std::uint32_t v) { return static_cast<std::int32_t>(v); }
// Replaces the upper 16 bits and keeps the lower ones: 0x00020005 with high 7 becomes 0x00070005.
std::int32_t WithHigh(std::int32_t v, std::uint32_t high) { return I((U(v) & 0xFFFFu) | (high << 16)); }
// The counterpart for the lower half: 0x00020005 with low 9 becomes 0x00020009. Bits of low above
// the sixteenth are cut off.
std::int32_t WithLow(std::int32_t v, std::uint32_t low) { return I((U(v) & 0xFFFF0000u) | (low & 0xFFFFu)); }

// "A" or "A#B": A, and B when there is a "#".
bool SplitEffect(const std::string& s, std::int64_t& a, std::int64_t& b) {
  // "12#3" gives a = 12, b = 3 and true; "12" gives a = 12 and false with b untouched, so callers
  // must set b beforehand. Text that is no number reads as 0.
  const std::size_t at = s.find('#');
  a = std::strtoll(s.substr(0, at).c_str(), nullptr, 10);
  if (at == std::string::npos) return false;
  b = std::strtoll(s.substr(at + 1).c_str(), nullptr, 10);
  return true;
}

}  // namespace

void TPlayObject::SendCollimator(std::uint8_t useType, std::int32_t effectId, std::int32_t funcIndex,
                                 const std::string& itemName, std::int64_t makeIndex, const std::string& sMakeIndex,
                                 std::int32_t itemIdx) {
  // A player has one aim at a time: a new one replaces the one still waiting, and the target
  // fields start out empty.
  m_UserCollimator = std::make_unique<TUserCollimator>();
  TUserCollimator& c = *m_UserCollimator;
  c.boState = true;
  c.UseType = useType;
  c.UseItemName = itemName;
  c.UseMakeIndex = makeIndex;
  c.UseItemIdx = itemIdx;
  c.nFunIndex = funcIndex;
  c.UsesMakeIndex = sMakeIndex;
  // The client is told just the item's make index and the effect to show. Use type, function index
  // and item name stay in m_UserCollimator until ClientAimItem reads them.
  nlohmann::ordered_json j;
  j["UseMakeIndex"] = sMakeIndex;
  j["nEffectId"] = effectId;
  SendDefMessage(SM_COLLIMATOR, 0, 0, 0, 0, j.dump());
}

void TPlayObject::CancelAimItem() { m_UserCollimator.reset(); }

// The client's answer to SendCollimator. Without a waiting aim it is ignored, so a repeated or
// late answer does nothing.
void TPlayObject::ClientAimItem(const std::string& MakeIndex) {
  if (!m_UserCollimator) return;
  TUserCollimator& c = *m_UserCollimator;
  const std::string target = BodyMakeIndex(MakeIndex);
  // The target is noted for the scripts if it lies in the bag and outside the current trade.
  // Otherwise the target fields stay empty and the script still runs, so it has to test them.
  if (TUserItem* t = Bagt().GetItems(target); t && !CheckDealItem(target))
    if (const TItem* ts = StdItemOf(t->GetwIndex())) {
      c.BagItemName = ts->Name;
      c.BagItemMakeIndex = t->GetMakeIndex();
      c.BagItemstidx = ts->nIdx;
      c.BagItemsMakeIndex = t->MakeIndexEx();
    }
  if (c.UseType != 0) {
    // Copied out of the aim, because the script below may replace or cancel the aim and c would
    // then refer to a destroyed object.
    const std::string used = c.UsesMakeIndex;
    bool ok = false;
    TUserItem* u = Bagt().GetItems(used);
    const TItem* us = u && !CheckDealItem(used) ? StdItemOf(u->GetwIndex()) : nullptr;
    // The script decides first; if it refuses, nothing is spent and the client gets the failure
    // answer.
    if (us && UseStdmodeFunItemShow(*us, *u)) {
      if (us->Shape == kAimSpends) {
        // Looked up again by make index, since the script may have removed the item and u would
        // then point nowhere. If it is gone, ok stays false.
        if (TUserItem* cur = Bagt().GetItems(used)) {
          // A count of 0 or 1 means a single piece, so the whole entry goes; a stack of 5 becomes
          // 4 and the client gets the new count.
          if (cur->GetnOverLap() < 2) {
            Bagt().DelItem1(used, 1, true, std::string(), 0, false, 0, kDelByMakeIndex);
          } else {
            cur->SetnOverLap(cur->GetnOverLap() - 1);
            SendUpdateItem(*cur, 0);
          }
          ok = true;
        }
      } else if (us->Shape == kAimKeeps) {
        ok = true;
      }
    }
    if (ok) WeightChanged();
    SendDefMessage(ok ? SM_EAT_OK_NEW : SM_EAT_FAIL_NEW, 0, 0, 0, 0, MakeIndexJson(used));
  } else {
    // With use type 0 no item is spent or answered for here: an nFunIndex of 7 runs
    // "@StdmodeShow7", and the script does the rest.
    FuncNpcCallStop("@StdmodeShow" + std::to_string(c.nFunIndex), {});
  }
  CancelAimItem();
}

void TPlayObject::ClientUpgradeDlgItem(const std::string& MakeIndex) {
  // The NPC pointer is kept between messages, so the NPC may have gone since; it is checked before
  // the script host gets it.
  if (!m_CurrNPC || !ValidNpc(m_CurrNPC)) return;
  // An empty index leaves the item chosen earlier in place, and the label runs either way.
  if (!MakeIndex.empty()) m_OkItemIndex = MakeIndex;
  PlayerScriptHost().GotoLable(m_CurrNPC, this, "@UpgradeDlgItem");
}

// zhufuyou is looked up in the bag and is used up, zhufuguan is looked up among the worn items and
// gains durability. Every test comes before the first change, so a refusal costs nothing.
void TPlayObject::ClientItemAddChiJiu(const std::string& zhufuyou, const std::string& zhufuguan) {
  TUserItem* spend = Bagt().GetItems(zhufuyou);
  TUserItem* worn = Bodyt().GetItem(zhufuguan);
  if (!spend || !worn || !StdItemOf(spend->GetwIndex())) return;
  const TItem* ws = StdItemOf(worn->GetwIndex());
  if (!ws || ws->StdMode != kRepairStdMode) return;
  // The full 1000 points must fit, so none are lost: with DuraMax 5000 a durability of 4000 is
  // filled to 5000, and 4001 is refused. The sum is made in 64 bits and cannot overflow.
  if (static_cast<std::int64_t>(worn->DuraMax) < static_cast<std::int64_t>(worn->GetDura()) + kRepairPoints) return;
  worn->SetDura(worn->GetDura() + kRepairPoints);
  Bagt().DelItem1(zhufuyou, 1, true, std::string(), 0, false, 0, kDelByMakeIndex);
  SendUpdateItem(*worn, 0);
}

// Moves pieces from the source stack onto the destination, as many as the definition's limit
// allows. Both items are looked up in the bag.
void TPlayObject::ClientOverlapItem(const std::string& iDestItem, const std::string& iSourceItem) {
  if (iDestItem == iSourceItem) {
    OutDebugLog("[TPlayObject] " + m_sCharName + " asked to merge " + iDestItem + " into itself; refused");
    return;
  }
  TUserItem* dest = Bagt().GetItems(iDestItem);
  TUserItem* src = Bagt().GetItems(iSourceItem);
  // The pointers are compared as well as the texts, in case two different texts lead to the same
  // entry.
  if (!dest || !src || dest == src) return;
  const TItem* std = StdItemOf(dest->GetwIndex());
  // Stacks join only with the same item index and the same add value 1, and only if the definition
  // allows stacking at all.
  if (!std || dest->GetwIndex() != src->GetwIndex() || dest->GetAddValue(1) != src->GetAddValue(1) ||
      std->nOverLap <= 0)
    return;
  const std::int32_t limit = std->nOverLap;
  // Counts of 0 are one piece; a stack already at (or past) the limit takes nothing.
  const std::int32_t d = StackPieces(dest->GetnOverLap()), s = StackPieces(src->GetnOverLap());
  if (d >= limit) return;
  // Too many for one stack: with limit 100, 80 in the destination and 50 in the source, the
  // destination becomes 100 and the source keeps 50 - 20 = 30. No piece is made or lost.
  if (static_cast<std::int64_t>(d) + s > limit) {
    src->SetnOverLap(s - (limit - d));
    dest->SetnOverLap(limit);
    SendUpdateItem(*dest, 0);
    SendUpdateItem(*src, 0);
    return;
  }
  // Everything fits, as with 80 and 15 making 95; the source entry is then removed by its make
  // index.
  dest->SetnOverLap(d + s);
  Bagt().DelItem1(iSourceItem, 1, true, std::string(), 0, false, 0, kDelByMakeIndex);
  SendUpdateItem(*dest, 0);
}

std::string TPlayObject::sMakeIndexToJsonStrEx(const std::string& avJsonStr, const std::string& BagEffect,
                                               const std::string& EffectValue, const std::string& dEffect,
                                               const std::string& dLooks) {
  nlohmann::ordered_json j;
  j["SMakeIndex"] = avJsonStr;
  j["bEffect"] = BagEffect;
  j["nEffect"] = EffectValue;
  j["dEffect"] = dEffect;
  j["sEffect"] = dLooks;
  // Text that is not valid UTF-8 gets replacement characters; with the default handler dump would
  // throw on it.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes the three effect texts, each "A" or "A#B", into the packed item values and tells the
// client. Index -1 means the linked pick-up item, 0 to 150 a worn slot; with any other index
// nothing happens.
void TPlayObject::SetUserItemEffect(std::int32_t nUserEquipIndex, const std::string& nBagEffectValue,
                                    const std::string& nBodyEffectValue, const std::string& nBodyEffectValueEx) {
  TUserItem* it = nullptr;
  if (nUserEquipIndex == -1)
    it = Getm_LinkPickItem();
  else if (nUserEquipIndex >= 0 && nUserEquipIndex <= kEffectLastSlot)
    it = Bodyt().UseItem(nUserEquipIndex);
  if (!it) return;
  std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  // The part after "#" is stored one higher in the upper half of value 113: "12#4" leaves 5 there.
  // Without a "#" that half keeps its old number.
  if (SplitEffect(nBagEffectValue, a, b) && b + 1 < 65535)
    it->SetValue(113, WithHigh(it->GetValue(113), static_cast<std::uint32_t>(b + 1)));
  // The unsigned comparison refuses negative numbers along with those above 65535, as -1 turns
  // into a huge value.
  if (static_cast<std::uint64_t>(a) < 65536) it->SetValue(48, WithHigh(it->GetValue(48), static_cast<std::uint32_t>(a)));
  // The looks number shares value 48 with the bag effect; it is read back unchanged because the
  // client's message carries both.
  const std::int32_t l = I(U(it->GetValue(48)) & 0xFFFFu);
  if (SplitEffect(nBodyEffectValue, c, d) && d + 1 < 65535)
    it->SetValue(113, WithLow(it->GetValue(113), static_cast<std::uint32_t>(d + 1)));
  if (static_cast<std::uint64_t>(c) < 65536) it->SetValue(47, WithLow(it->GetValue(47), static_cast<std::uint32_t>(c)));
  // With a "#" both halves of value 114 are replaced: "3#7" stores 0x00030007. Without one only
  // the upper half changes.
  if (SplitEffect(nBodyEffectValueEx, e, f))
    it->SetValue(114, I((static_cast<std::uint32_t>(e) << 16) | (static_cast<std::uint32_t>(f) & 0xFFFFu)));
  else if (e >= 0 && e < 65535)
    it->SetValue(114, WithHigh(it->GetValue(114), static_cast<std::uint32_t>(e)));
  SendDefMessage(SM_SETITEMLOOKS_NEW, c, e, l, a,
                 sMakeIndexToJsonStrEx(it->MakeIndexEx(), nBagEffectValue, nBodyEffectValue, nBodyEffectValueEx,
                                       std::to_string(l)));
}

// Sets the looks number in the lower half of value 48. Place -1 is the linked item, -2 the item
// passed in, 0 to 150 a worn slot.
void TPlayObject::SetUserItemLooks(std::int64_t nPlace, const std::string& sOp, std::int64_t nValue,
                                   TUserItem* item) {
  if (sOp.empty()) return;
  TUserItem* it = nullptr;
  if (nPlace == -1)
    it = GetLinkItem();
  else if (nPlace == -2)
    it = item;
  else if (nPlace >= 0 && nPlace <= kEffectLastSlot)
    it = Bodyt().UseItem(static_cast<std::int32_t>(nPlace));
  if (!it) return;
  const std::int64_t old = U(it->GetValue(48)) & 0xFFFFu;
  std::int64_t looks = nValue;
  // A "+" adds to the current looks: 120 and a value of 5 give 125. An operator other than "+" or
  // "-" sets the value itself.
  if (sOp[0] == '+')
    looks = old + nValue;
  else if (sOp[0] == '-')
    looks = nValue - old;
  // Only 16 bits are kept, so 65535 plus 1 ends as 0; the bag effect in the upper half is not
  // disturbed.
  it->SetValue(48, WithLow(it->GetValue(48), static_cast<std::uint32_t>(looks)));
  // The message repeats all the effect numbers beside the new looks, so they are unpacked from the
  // item as it is now stored.
  const std::int32_t l = I(U(it->GetValue(48)) & 0xFFFFu);
  const std::int32_t a = I(U(it->GetValue(48)) >> 16);
  const std::int32_t c = I(U(it->GetValue(47)) & 0xFFFFu);
  const std::int32_t e = I(U(it->GetValue(114)) >> 16);
  SendDefMessage(SM_SETITEMLOOKS_NEW, c, e, l, a,
                 sMakeIndexToJsonStrEx(it->MakeIndexEx(), std::to_string(a), std::to_string(c), std::to_string(e),
                                       std::to_string(l)));
}

namespace {

// The body goes on undecoded, since ClientAimItem takes the make index out itself;
// OpUpgradeDlgItem below does that step before its call.
bool OpAim(TPlayObject& p, TProcessMessage& m) {
  p.ClientAimItem(ClientBodyText(m.sMsg));
  return false;
}

bool OpCancelAim(TPlayObject& p, TProcessMessage&) {
  p.CancelAimItem();
  return false;
}

bool OpUpgradeDlgItem(TPlayObject& p, TProcessMessage& m) {
  p.ClientUpgradeDlgItem(BodyMakeIndex(ClientBodyText(m.sMsg)));
  return false;
}

bool OpAddChiJiu(TPlayObject& p, TProcessMessage& m) {
  // Parsing without exceptions gives a discarded value on broken text, which is no object either,
  // so one test catches malformed bodies and wrong JSON types.
  const nlohmann::json j = nlohmann::json::parse(ClientBodyText(m.sMsg), nullptr, false);
  if (!j.is_object()) {
    PlayBadBody(p, "CM_ADDITEMCHIJIU");
    return false;
  }
  p.ClientItemAddChiJiu(PlayJsonText(j, "zhufuyou"), PlayJsonText(j, "zhufuguan"));
  return false;
}

bool OpOverlap(TPlayObject& p, TProcessMessage& m) {
  const nlohmann::json j = nlohmann::json::parse(ClientBodyText(m.sMsg), nullptr, false);
  if (!j.is_object()) {
    PlayBadBody(p, "CM_OVERLAPITEM");
    return false;
  }
  p.ClientOverlapItem(PlayJsonText(j, "destitem"), PlayJsonText(j, "sourceitem"));
  return false;
}

}  // namespace

// Ties the client idents to the handlers above. The plain and the _NEW ident of a request share
// one handler, so both must keep the same body form.
void InstallPlayerAimRows() {
  RegisterPlayOperate(CM_COLLIMATOR, "CM_COLLIMATOR", &OpAim);
  RegisterPlayOperate(CM_COLLIMATOR_NEW, "CM_COLLIMATOR_NEW", &OpAim);
  RegisterPlayOperate(CM_CANCELCOLLIMATOR, "CM_CANCELCOLLIMATOR", &OpCancelAim);
  RegisterPlayOperate(CM_UPGRADEDLGITEM, "CM_UPGRADEDLGITEM", &OpUpgradeDlgItem);
  RegisterPlayOperate(CM_UPGRADEDLGITEM_NEW, "CM_UPGRADEDLGITEM_NEW", &OpUpgradeDlgItem);
  RegisterPlayOperate(CM_ADDITEMCHIJIU, "CM_ADDITEMCHIJIU", &OpAddChiJiu);
  RegisterPlayOperate(CM_ADDITEMCHIJIU_NEW, "CM_ADDITEMCHIJIU_NEW", &OpAddChiJiu);
  RegisterPlayOperate(CM_OVERLAPITEM, "CM_OVERLAPITEM", &OpOverlap);
  RegisterPlayOperate(CM_OVERLAPITEM_NEW, "CM_OVERLAPITEM_NEW", &OpOverlap);
}

}  // namespace quarn
