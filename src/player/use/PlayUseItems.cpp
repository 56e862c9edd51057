// Using a bag item (CM_EAT): the checks, the dispatch by StdMode, the
// consumption and the eat answer; the script items' labels; unpacking,
// experience beads, blessing jars and treasure boxes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextTemplate.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/boxes/BoxItems.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/hints/MsgHintMgr.h"
#include "player/PlayObject.h"
#include "player/PlayPets.h"
#include "player/items/PlayItemUtil.h"
#include "player/move/PlaySpellHooks.h"
#include "player/use/PlayUseBag.h"
#include "player/use/PlayUseItemsRules.h"
#include "player/use/PlayUseTexts.h"
#include "player/use/PlayUseUtil.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Takes a use request through shared gates and then lets the definition's StdMode choose how the
// item acts and what it costs. Scripts run in the middle of a use and may move or remove the item,
// so the branches look it up by make index again before spending it. SpendPieces and SpendDura do
// the taking and report to the client what is left. Books, packs, beads and jars have methods of
// their own, each sending its own eat answer. OpenBoxes turns a box into items and money, working
// through nested boxes in one list.
constexpr std::uint64_t kDisActionItems = 0x10;
// The message hint shown after a use that leaves something of the item.
constexpr std::int32_t kEatLeftHint = 94;
// The skills whose switch a book turns on.
constexpr std::int32_t kThrustingSkill = 12, kHalfMoonSkill = 25;

// An item that does not stack may carry a count of 0, yet it is still one piece.
std::int32_t Pieces(const TUserItem& it) { return std::max(1, it.GetnOverLap()); }

// Takes n pieces off a bag entry: the stack falls, or the entry goes.
void SpendPieces(TPlayObject& p, TUserItem* it, std::int32_t n) {
  // With 5 pieces, spending 2 leaves 3 and sends an update; spending 5 or more removes the entry,
  // after which the pointer must not be used.
  if (it->GetnOverLap() > n) {
    it->DecOverLap(n);
    UseSendUpdateItem(p, *it);
  } else {
    UseBagRemove(p, it, 0, true, kUseDelLog);
  }
}

// Durability spent by `step`; the entry goes at 0. False when it had none.
bool SpendDura(TPlayObject& p, TUserItem* it, std::int32_t step) {
  if (it->GetDura() <= 0) return false;
  // The floor of 0 covers a last step larger than the rest: 500 left and a step of 1000 gives 0,
  // and the entry goes.
  it->SetDura(std::max(0, it->GetDura() - step));
  if (it->GetDura() <= 0)
    UseBagRemove(p, it, 0, true, kUseDelLog);
  else
    UseSendUpdateItem(p, *it);
  return true;
}

}  // namespace

std::int32_t UseRepeatCount(std::int32_t nCount, std::int32_t nStack) {
  // The smallest of request, stack and limit. Asking for 5 from a stack of 3 gives 3, unless
  // kUseRepeatMax is lower still; a request or stack below 1 counts as 1.
  return std::min({std::max(1, nCount), std::max(1, nStack), kUseRepeatMax});
}

std::int32_t UnpackBatch(std::int32_t nStack, std::int32_t nOverLap, std::int32_t nInFirstStack, bool hasStack,
                         std::int32_t nUnPackCount) {
  if (nStack <= 1 || nUnPackCount <= 0) return 1;
  // The batch is cut so that its yield fits the first stack already in the bag. With stacks of
  // 100, 70 present and 10 per pack, room is 30 and 3 packs open; without such a stack it would be
  // 10. No room still gives 1, and the result never exceeds the packs held.
  const std::int32_t room = hasStack ? nOverLap - nInFirstStack : nOverLap;
  const std::int32_t i = std::max(0, room) / nUnPackCount;
  if (i <= 0) return 1;
  return std::min(i, nStack);
}

bool TPlayObject::UseStdmodeFunItem(const TItem& StdItem, TUserItem& UserItem) {
  const bool named = StdItem.StdMode == 31 || StdItem.StdMode == 2 || StdItem.StdMode == 51;
  // The scripts reach the item through this pointer only while the label runs. It is reset right
  // after, since the item may be spent next.
  m_CurEatItem = named ? &UserItem : nullptr;
  const std::int64_t have = UseBagItemCount(*this, StdItem.nIdx);
  const bool stopped = FuncNpcCallStop("@StdModeFunc" + std::to_string(StdItem.AniCount),
                                       {std::to_string(StdItem.nIdx), UserItem.GetsMakeIndex(), std::to_string(have)});
  m_CurEatItem = nullptr;
  // A script that stops the label means the use did not take place, so the result is the inverse
  // of the stop.
  return !stopped;
}

// Runs the label for showing an item; unlike UseStdmodeFunItem it passes no arguments, and it
// names the item only for StdMode 47 with shape 50 or 51.
bool TPlayObject::UseStdmodeFunItemShow(const TItem& StdItem, TUserItem& UserItem) {
  const bool named = StdItem.StdMode == 47 && (StdItem.Shape == 50 || StdItem.Shape == 51);
  m_CurEatItem = named ? &UserItem : nullptr;
  const bool stopped = FuncNpcCallStop("@StdmodeShow" + std::to_string(StdItem.AniCount), {});
  m_CurEatItem = nullptr;
  return !stopped;
}

// The order of the gates matters: player state, then the item and its definition, then the
// interval, then map, buff and item bans. The result is true only when the client was told the use
// succeeded; some refusals return false without an answer.
bool TPlayObject::ClientUseItems(std::string MakeIndex, std::int32_t nCount) {
  if (m_boNpcLock) return false;
  if (nCount < 1) nCount = 1;
  const std::string answerBody = MakeIndexJson(MakeIndex);
  auto answer = [&](bool ok, std::int32_t idx) {
    SendJsonMessage(ok ? SM_EAT_OK_NEW : SM_EAT_FAIL_NEW, 0, idx, ok ? 1 : 0, 0, answerBody);
    return ok;
  };
  const TAbility& w = Abil().m_WAbil;
  if (!m_boCanUseItem || w.HP <= 0) {
    // The message goes to a living player whose item use is switched off; a dead one gets just the
    // failed answer.
    if (!m_boDeath && w.HP > 0) PlayMenuMsg(*this, g_sCanotUseItemMsg);
    return answer(false, 0);
  }
  TUserItem* item = UseBagFind(*this, MakeIndex);
  if (!item) return answer(false, 0);
  const TItem* std = UseStdOf(item);
  if (!std) return answer(false, 0);
  // Read now because StdMode 200 spends the box before OpenBoxes needs its bind state.
  const std::int32_t bind = item->GetAddValue(1);

  // The interval is kept per StdMode, so a potion of StdMode 0 does not hold up a book of StdMode
  // 4.
  const std::string task = "TPlayObject.CM_EAT" + std::to_string(std->StdMode);
  if (!TimesTask().IsTimeOver(task)) return answer(false, std->nIdx);
  const TGameConfig* cfg = g_DataConfig.Get();
  // The interval starts before the bans below are checked, so an attempt they refuse uses it up as
  // well. Without settings the value is 10.
  TimesTask().AddTask(task, cfg ? static_cast<std::uint32_t>(cfg->nEatItemSpeed) : 10u, 0, "", true, false);

  if (m_PEnvir) {
    const TMapFlag& f = m_PEnvir->Flag;
    if (f.boMISSION || MapForbidsItem(f.sNOALLOWUSEITEMS, std->Name)) {
      SysMsgEx("当前地图禁止使用物品 " + std->Name, c_Red, t_Hint, 0);
      return false;
    }
  }
  if (Buff() && (Buff()->m_nDisAction & kDisActionItems) != 0) return false;
  // The buff side supplies a list separated by # of definition indexes; the hook is optional, and
  // without it nothing is barred here.
  if (const TPlayUseBuffs& b = PlayUseBuffs(); b.NoItems && ListHas(b.NoItems(*this), '#', std::to_string(std->nIdx))) {
    SysMsgEx(StrFormat("“%s”禁止使用！！！", std->Name.c_str()), c_Red, t_World, 0);
    return answer(false, 0);
  }
  if (std->IsContainProp(kPropNoPlayerUse)) {
    SysMsgEx(StrFormat("“%s”禁止人物使用！！！", std->Name.c_str()), c_Red, t_World, 0);
    return answer(false, 0);
  }
  if (std->btRecordLog == 1) UseItemLog(*this, LOG_Item_Eat, *item, *std, 1, std::max(1, std->nOverLap), "使用");

  switch (std->StdMode) {
    case 0:
    case 1:
    case 3: {
      // The effect comes first and the cost after it, so an item that EatItems refuses is not
      // spent.
      if (!EatItems(*std)) return answer(false, std->nIdx);
      item = UseBagFind(*this, MakeIndex);
      if (!item) return false;
      bool used = true;
      // These shapes wear down instead of losing a piece: 1000 per use for StdMode 3, otherwise 1.
      if (std->Shape == 2 || std->Shape == 18 || std->Shape == 19)
        used = SpendDura(*this, item, std->StdMode == 3 ? 1000 : 1);
      else
        SpendPieces(*this, item, 1);
      if (used) {
        SendWeightChanged();
        // What is left of it: the hint with the name and the pieces left.
        if (TUserItem* left = UseBagFind(*this, MakeIndex); left && MsgHint())
          SysMsgHint(kEatLeftHint, FormatTemplate(MsgHint()->GetMsgHint(kEatLeftHint), std->Name,
                                                  Pieces(*left)));
      }
      return answer(used, std->nIdx);
    }
    case 2: {
      bool ran = false;
      if (std->Shape == 1) {
        const Tick now = GetTickCount64();
        if (now < m_UseSJItemTick) {
          SysMsgEx("请稍后使用！！！", c_Red, t_Hint, 0);
          return false;
        }
        // The parameter is a time in milliseconds: 5000 blocks the next use for five seconds. Text
        // that is not a number gives 0 and so no wait, and a negative number is raised to 0.
        m_UseSJItemTick = now + static_cast<Tick>(std::max<std::int64_t>(0, std::atoll(std->effectParam.c_str())));
        if (std->AniCount > 0) {
          const std::int32_t n = UseRepeatCount(nCount, item->GetnOverLap());
          for (std::int32_t i = 0; i < n; ++i) {
            // Looked up in every round because the label just run may have removed the item; the
            // loop then ends early.
            TUserItem* cur = UseBagFind(*this, MakeIndex);
            if (!cur) break;
            // The call stands left of the or, so it runs in every round; the other way round, the
            // first success would skip all later ones.
            ran = UseStdmodeFunItem(*std, *cur) || ran;
          }
        }
      } else if (EatUseItems(static_cast<std::int32_t>(std->Shape), *std)) {
        if (TUserItem* cur = UseBagFind(*this, MakeIndex)) ran = UseStdmodeFunItem(*std, *cur);
      }
      item = UseBagFind(*this, MakeIndex);
      if (!item) return false;
      bool consumed = false;
      // The item is spent only if a label ran through and the definition's Source is 0; otherwise
      // it stays and the client gets the failed answer.
      if (ran && std->Source == 0) {
        consumed = true;
        const std::int32_t n = UseRepeatCount(nCount, item->GetnOverLap());
        // Part of a stack costs pieces. When the request covers the whole entry, durability
        // decides: at 3000 it falls to 2000 and the entry stays, below 1 the entry is removed.
        if (n < item->GetnOverLap())
          SpendPieces(*this, item, n);
        else if (item->GetDura() < 1)
          UseBagRemove(*this, item, 0, true, kUseDelLog);
        else
          SpendDura(*this, item, 1000);
      }
      if (consumed) SendWeightChanged();
      return answer(consumed, std->nIdx);
    }
    case 31:
      if (std->Shape == 0) {
        // The stack must hold the count asked for (the count is not cut to it).
        const std::int32_t n = std::min(nCount, kUseRepeatMax);
        if (Pieces(*item) < n) return false;
        // The label runs once for the whole request, while the n pieces are taken together
        // afterwards.
        if (!UseStdmodeFunItem(*std, *item)) return answer(false, std->nIdx);
        if (TUserItem* cur = UseBagFind(*this, MakeIndex)) SpendPieces(*this, cur, n);
        SendWeightChanged();
        return answer(true, std->nIdx);
      }
      return UseUnpack(*std, *item, MakeIndex);
    case 47:
      // Only the progress display is started here. The answer is the failed one in every case, so
      // this request spends nothing.
      if (std->Shape == 50 || std->Shape == 51)
        SendCollimator(1, static_cast<std::int32_t>(std->DuraMax), 0, std->Name, item->GetMakeIndex(),
                       item->MakeIndexEx(), std->nIdx);
      return answer(false, std->nIdx);
    case 49: return UseExpBead(*std, *item, MakeIndex);
    case 96: return UseBlessJar(*std, *item, MakeIndex);
    case 200: {
      if (!UseStdmodeFunItem(*std, *item)) return answer(false, std->nIdx);
      item = UseBagFind(*this, MakeIndex);
      if (!item) return false;
      std::int32_t n = 1;
      // A definition that cannot stack always opens one box, whatever count was asked for.
      if (std->nOverLap < 1) {
        UseBagRemove(*this, item, 0, true, kUseDelLog);
      } else {
        const std::int32_t stack = std::max(1, item->GetnOverLap());
        n = std::min(std::max(1, nCount), kUseRepeatMax);
        if (stack < n) return false;
        SpendPieces(*this, item, n);
      }
      // The box has left the bag by now, so its cell is free for what comes out, and the bind
      // state saved at the start is used.
      OpenBoxes(std->nIdx, n, bind);
      SendWeightChanged();
      return answer(true, std->nIdx);
    }
    case 4: return UseBook(*std, MakeIndex);
    case 999: {
      // A pet item hatches (or restores) its pet, which is summoned at once.
      if (!m_Pets || !m_Pets->CreatePetByItem(item)) return answer(false, std->nIdx);
      // Takes the pet to be the last in the list: with 3 pets its index is 2.
      m_nCurPetIdx = m_Pets->GetPetCount() - 1;
      m_Pets->ReCallPet(m_nCurPetIdx);
      if (TUserItem* cur = UseBagFind(*this, MakeIndex)) UseBagRemove(*this, cur, 0, true, kUseDelLog);
      return answer(true, std->nIdx);
    }
    default: return answer(false, std->nIdx);
  }
}

// The page is spent only after ReadBook has accepted the skill, and magic is read for its id only
// past that point.
bool TPlayObject::UseBook(const TItem& StdItem, const std::string& MakeIndex) {
  auto answer = [&](bool ok) {
    SendJsonMessage(ok ? SM_EAT_OK_NEW : SM_EAT_FAIL_NEW, 0, StdItem.nIdx, ok ? 1 : 0, 0, MakeIndexJson(MakeIndex));
    return ok;
  };
  const TMagic* magic = BookMagic(StdItem);
  if (!ReadBook(magic)) return answer(false);
  if (TUserItem* cur = UseBagFind(*this, MakeIndex)) SpendPieces(*this, cur, 1);
  // The two warrior switches a book brings start switched on where the map
  // allows the skill.
  const std::int32_t id = magic->wMagicID;
  // A switch is touched only if the skill is really learned and the switch is still off, so a
  // player who has it on sees no change.
  if ((id == kThrustingSkill || id == kHalfMoonSkill) && FindLearnedMagic(id) != nullptr &&
      !(id == kThrustingSkill ? m_boUseThrusting : m_boUseHalfMoon) && !MapForbidsSkill(magic->sMagicName)) {
    if (id == kThrustingSkill)
      ThrustingOnOff(true);
    else
      HalfMoonOnOff(true);
    // the switch's state as the switch itself sends it: the plain body "NC"
    const TDefaultMessage on = MakeDefaultMsg(SM_MAGICCON, id, 1, 0, 0);
    SendSocket(&on, "NC");
  }
  SendWeightChanged();
  return answer(true);
}

bool TPlayObject::MapForbidsSkill(const std::string& sMagicName) const {
  // Without a map nothing is forbidden. On a map, the mission flag bars all skills, and the name
  // list bars single ones.
  if (m_PEnvir == nullptr) return false;
  const TMapFlag& f = m_PEnvir->Flag;
  return f.boMISSION || MapForbidsItem(f.sNOTALLOWUSEMAGIC, sMagicName);
}

// Works out how many packs to open, proves that the yield has room, and only then spends the packs
// and makes the pieces, so a full bag costs the player nothing.
bool TPlayObject::UseUnpack(const TItem& StdItem, TUserItem& UserItem, const std::string& MakeIndex) {
  auto answer = [&](bool ok, std::int32_t idx) {
    SendJsonMessage(ok ? SM_EAT_OK_NEW : SM_EAT_FAIL_NEW, 0, idx, ok ? 1 : 0, 0, MakeIndexJson(MakeIndex));
    return ok;
  };
  TUnbindInfo rule;
  if (!GetUnbindItemRec(static_cast<std::int32_t>(StdItem.Shape), rule)) return answer(true, StdItem.nIdx);
  const TItemMagange* mgr = ItemManager();
  const TItem* yield = mgr ? mgr->GetItem(rule.sItemName) : nullptr;
  const std::int32_t per = std::max(0, rule.nUnPackCount);
  const std::int32_t stack = std::max(1, UserItem.GetnOverLap());
  // Several packs open at once only if the definition stacks and more than one is held; otherwise
  // the batch stays 1.
  const bool isStack = StdItem.nOverLap > 0 && stack > 1;
  std::int32_t batch = 1;
  if (isStack && yield) {
    const TUserItem* first = UseBagFindIdx(*this, yield->nIdx);
    batch = UnpackBatch(stack, yield->nOverLap, first ? Pieces(*first) : 0, first != nullptr, per);
  }
  // Room: the cells the yield needs beyond the room in its stacks, against
  // the free cells (the unpacked entry's own cell counts when it goes).
  const std::int64_t pieces = static_cast<std::int64_t>(per) * batch;
  std::int64_t cells = pieces;
  if (yield && yield->nOverLap > 0) {
    std::int64_t room = 0;
    if (const TUserItem* first = UseBagFindIdx(*this, yield->nIdx)) room = std::max(0, yield->nOverLap - Pieces(*first));
    // Division rounded up. With 30 pieces, room for 5 and stacks of 10, the remaining 25 need (25
    // + 9) / 10 = 3 cells. A yield that does not stack needs one cell for each piece.
    cells = (std::max<std::int64_t>(0, pieces - room) + yield->nOverLap - 1) / yield->nOverLap;
  }
  // Opening the whole stack frees its own cell: a bag with 46 of 46 cells taken has 1 free when
  // batch equals stack, and 0 when packs remain.
  const std::int64_t free = UseBagCapacity(*this) - UseBagCount(*this) + (batch >= stack ? 1 : 0);
  if (cells > free) return answer(false, StdItem.nIdx);

  // The made pieces carry the unpacked item's value lists.
  TUserItem proto;
  // Must be copied before the packs are spent, since UserItem may be gone after the removal.
  proto.copyfrom(UserItem);
  if (batch >= stack)
    UseBagRemove(*this, &UserItem, 0, true, kUseDelLog);
  else
    SpendPieces(*this, &UserItem, batch);
  for (std::int64_t i = 0; i < pieces; ++i) {
    auto made = std::make_unique<TUserItem>();
    if (!mgr || !mgr->CopyToUserItemFromName(rule.sItemName, *made, true)) {
      OutErrorLog("TPlayObject.ClientUseItems: unpacking " + StdItem.Name + " makes no " + rule.sItemName);
      break;
    }
    made->copyfrom(proto);
    // The room was counted beforehand, but each piece still has the forced add behind it if the
    // bag refuses.
    if (!UseBagAdd(*this, made)) UseBagForceAdd(*this, std::move(made));
  }
  SendWeightChanged();
  // Opening from a stack answers with the index of what came out, a single pack with its own.
  return answer(true, isStack && yield ? yield->nIdx : StdItem.nIdx);
}

bool TPlayObject::UseExpBead(const TItem& StdItem, TUserItem& UserItem, const std::string& MakeIndex) {
  auto answer = [&](bool ok) {
    SendJsonMessage(ok ? SM_EAT_OK_NEW : SM_EAT_FAIL_NEW, 0, StdItem.nIdx, ok ? 1 : 0, 0, MakeIndexJson(MakeIndex));
    return ok;
  };
  // NeedLevel is an upper limit here: at 40, a player of level 39 may use the bead and one of
  // level 40 may not. 0 means no limit.
  if (StdItem.NeedLevel > 0 && Abil().m_WAbil.Level >= StdItem.NeedLevel) {
    SysMsgEx("您的等级已经超过" + std::to_string(StdItem.NeedLevel) + "级，无法释放" + StdItem.Name + "的经验值！", c_Red,
             t_World, 0);
    return answer(false);
  }
  // Only a bead filled to its maximum can be used.
  if (UserItem.GetDura() < UserItem.DuraMax) return answer(false);
  const TItemMagange* mgr = ItemManager();
  // AniCount serves twice: as the currency whose amount is Need, and as the number of the script
  // label below. At 0 there is no charge.
  if (StdItem.AniCount > 0 && !UseCheckMoney(*this, StdItem.AniCount, StdItem.Need)) {
    const std::string money = mgr ? mgr->GetStdItemName(StdItem.AniCount) : std::string();
    SysMsgEx(money + "不足" + std::to_string(StdItem.Need) + "个!", c_Red, t_World, 0);
    return answer(true);  // the bead stays
  }
  const std::int32_t expiry = UserItem.GetAddValue(kAddTimeLeftUse);
  // An expiry of 0 means the bead never runs out; otherwise it is a Unix time that must not have
  // passed.
  if (expiry != 0 && expiry < GetUnixTime()) {
    SysMsgEx(StdItem.Name + "已过期，无法提取经验！！！", c_Red, t_World, 0);
    return answer(true);  // the bead stays
  }
  // The script has the last word: if it stops the use, neither money nor bead is touched here.
  if (!FuncNpcCallStop("@StdModeFunc" + std::to_string(StdItem.AniCount),
                       {std::to_string(StdItem.nIdx), MakeIndex, std::to_string(UseBagItemCount(*this, StdItem.nIdx))})) {
    if (StdItem.AniCount > 0 && UseCheckMoney(*this, StdItem.AniCount, StdItem.Need))
      UseChangeMoney(*this, StdItem.AniCount, '-', StdItem.Need, 0, "聚灵珠消耗");
    if (TUserItem* cur = UseBagFind(*this, MakeIndex)) {
      // Durability is the stored experience, so a bead at 50000 passes 50000 to GetExp. It is set
      // to 0 before the entry is removed.
      GetExp(cur->GetDura(), 0, 0, true, true, "聚灵珠", 0);
      cur->SetDura(0);
      UseBagRemove(*this, cur, 0, true, kUseDelLog);
    }
  }
  return answer(true);
}

bool TPlayObject::UseBlessJar(const TItem& StdItem, TUserItem& UserItem, const std::string& MakeIndex) {
  auto answer = [&](bool ok) {
    SendJsonMessage(ok ? SM_EAT_OK_NEW : SM_EAT_FAIL_NEW, 0, StdItem.nIdx, ok ? 1 : 0, 0, MakeIndexJson(MakeIndex));
    return ok;
  };
  // A jar without charge is refused before anything is made, which is what ends the use of a jar
  // that keeps its maximum.
  if (UserItem.GetDura() < 1 || UserItem.DuraMax < 1) return answer(false);
  const std::string name = GetUnbindItemName(static_cast<std::int32_t>(StdItem.Shape));
  if (name.empty()) return answer(false);
  const TItemMagange* mgr = ItemManager();
  auto made = std::make_unique<TUserItem>();
  if (!mgr || !mgr->CopyToUserItemFromName(name, *made, true)) return answer(false);
  // The origin (map, maker, time) is written onto the new item only if the settings ask for it,
  // and before the bag takes the item and the pointer becomes null.
  if (const TGameConfig* cfg = g_DataConfig.Get(); cfg && cfg->boItemDropSource)
    AddSrcToItem(*made, m_PEnvir ? m_PEnvir->sMapDesc : std::string(), "祝福罐释放", m_sCharName,
                 static_cast<std::int32_t>(GetUnixTime()), ditSys);
  if (!UseBagAdd(*this, made)) UseBagForceAdd(*this, std::move(made));
  UserItem.SetDura(UserItem.GetDura() - 1000);
  // With Source 0 the maximum shrinks along with the charge: a jar at 3000 of 3000 is removed
  // after the third use. With another Source the maximum stays and the empty jar remains in the
  // bag.
  if (StdItem.Source == 0) UserItem.DuraMax -= 1000;
  if (UserItem.DuraMax < 1)
    UseBagRemove(*this, &UserItem, 0, true, kUseDelLog);
  else
    UseSendUpdateItem(*this, UserItem);
  SendWeightChanged();
  return answer(true);
}

// Rolls the outer box into a list and works through it from front to back. Boxes found on the way
// add their contents at the end, which replaces recursion and lets depth limit the nesting.
void TPlayObject::OpenBoxes(std::int32_t nBoxIdx, std::int32_t nCount, std::int32_t nBind) {
  const TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  struct TEntry {
    TBoxItemInfo info;
    std::int32_t depth;
  };
  std::vector<TEntry> list;
  std::vector<TBoxItemInfo> rolled;
  if (mgr->GetBoxGive(nBoxIdx, nCount, m_btGender, m_btJob, rolled))
    for (const TBoxItemInfo& e : rolled) list.push_back({e, 1});
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Copied, not referenced, because push_back below may move the list's storage; the loop counts
    // by index for the same reason.
    const TEntry e = list[i];
    const std::int32_t id = static_cast<std::int32_t>(e.info.nItemID);
    const TItemTables* tables = mgr->Tables();
    if (tables && tables->m_BoxList.GetData(id)) {
      // A box inside a box is rolled in its place, once for each piece of
      // the entry, to a fixed depth.
      if (e.depth >= kBoxNestMax) {
        OutErrorLog(StrFormat("TPlayObject.OpenBoxes: box %d of %s nests deeper than %d; not opened", id,
                              m_sCharName.c_str(), kBoxNestMax));
        continue;
      }
      // The buffer is shared by all rolls and has to be emptied, or the previous box's contents
      // could be added again.
      rolled.clear();
      if (mgr->GetBoxGive(id, e.info.nCount, m_btGender, m_btJob, rolled))
        for (const TBoxItemInfo& r : rolled) list.push_back({r, e.depth + 1});
      continue;
    }
    // Entries without a positive count or a known definition are passed over, and the rest of the
    // list goes on.
    if (e.info.nCount <= 0 || !mgr->GetItem(id)) continue;
    // Ids from 100 up are bag items, lower ones are currencies. A box bind state of 1 or more
    // overrides the entry's own; a box with 0 leaves nArticle in force.
    if (id >= 100)
      UseBagGrant(*this, id, e.info.nCount, nBind >= 1 ? nBind : e.info.nArticle);
    else
      UseChangeMoney(*this, id, '+', e.info.nCount, 0, "物品使用");
  }
}

}  // namespace quarn
