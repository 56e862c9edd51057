// The wear and use requirements of item definitions, the group check of
// items and currencies, the unbind look-ups and the item look overrides.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseBag.h"
#include "player/use/PlayUseTexts.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Sex-bound kinds of StdMode.
bool IsMensWear(std::uint16_t m) { return m == 10 || m == 66 || m == 166; }
bool IsWomensWear(std::uint16_t m) { return m == 11 || m == 67 || m == 167; }

constexpr std::int32_t kPropNoLeftBracelet = 20;

TPlayUseSocial g_Social;
TPlayUseBuffs g_Buffs;
// Atomic, so the function can be exchanged while other threads load it; it is null until one is
// set.
std::atomic<TPotionCoolDown> g_PotionCd{nullptr};

void Refuse(TPlayObject& p, const std::string& s) { p.SysMsgEx(s, c_Red, t_Hint, 0); }

// Steps 1 to 3 of both tests: profession and sex.
bool JobAndSexFit(TPlayObject& p, const TItem& std) {
  // btJob 0 fits everyone, other values are the player's job plus one: a player with m_btJob 2
  // needs btJob 3.
  if (std.btJob != 0 && std.btJob != p.m_btJob + 1) {
    Refuse(p, "职业不对");
    return false;
  }
  if (IsMensWear(std.StdMode) && p.m_btGender != 0) {
    Refuse(p, sWearNotOfWoMan);
    return false;
  }
  if (IsWomensWear(std.StdMode) && p.m_btGender != 1) {
    Refuse(p, sWearNotOfMan);
    return false;
  }
  return true;
}

// The requirement list: a code without its own point uses NeedLevel.
bool NeedsFit(TPlayObject& p, const TItem& std) {
  // With Needs {0, 4}, NeedLevels {30} and NeedLevel 2, code 0 is tested against 30 and code 4
  // against 2. The first failure ends the loop, so the player reads one reason at most.
  for (std::size_t i = 0; i < std.Needs.size(); ++i) {
    const std::uint32_t point = i < std.NeedLevels.size() ? std.NeedLevels[i] : std.NeedLevel;
    if (!p.CaseOfNeed(std.Needs[i], point)) return false;
  }
  return true;
}

// Accepts digits with an optional leading minus; a plus sign, blanks or a lone "-" fail. The limit
// of 18 characters keeps std::stoll within 64 bits, so it cannot throw here. out is written only
// on success.
bool NumberText(const std::string& s, std::int64_t& out) {
  if (s.empty() || s.size() > 18) return false;
  std::size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (std::size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  out = std::stoll(s);
  return true;
}

// Keeps empty pieces: "a||b" split on '|' gives three, and an empty text gives one empty piece.
// The result therefore has at least one element, which CheckItemsCanTake relies on when it reads
// parts[0].
std::vector<std::string> SplitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace

void SetPlayUseSocial(const TPlayUseSocial& s) { g_Social = s; }
void SetPlayUseBuffs(const TPlayUseBuffs& b) { g_Buffs = b; }
const TPlayUseBuffs& PlayUseBuffs() { return g_Buffs; }
const TPlayUseSocial& PlayUseSocial() { return g_Social; }
void SetPotionCoolDown(TPotionCoolDown fn) { g_PotionCd.store(fn); }
TPotionCoolDown PotionCoolDown() { return g_PotionCd.load(); }

// Job and sex come first, then the limits of the slot, then the requirement list. A slot without a
// branch here has no weight test. Equal to the maximum still passes.
bool TPlayObject::CheckTakeOnItems(std::int32_t nWhere, const TItem& StdItem) {
  if (!JobAndSexFit(*this, StdItem)) return false;
  const TAbility& w = Abil().m_WAbil;
  if (nWhere == U_WEAPON || nWhere == U_RIGHTHAND) {
    if (StdItem.Weight > w.MaxHandWeight) {
      Refuse(*this, sHandWeightNot);
      return false;
    }
  } else if (nWhere == U_ARMRINGL) {
    if (StdItem.IsContainProp(kPropNoLeftBracelet)) {
      Refuse(*this, "禁止穿戴在人物左手镯位置");
      return false;
    }
    if (StdItem.Weight + Bodyt().GetUserItemWeight(U_ARMRINGL) > w.MaxWearWeight) {
      Refuse(*this, sWearWeightNot);
      return false;
    }
  }
  return NeedsFit(*this, StdItem);
}

bool TPlayObject::CheckUseItem(const TItem& StdItem) { return JobAndSexFit(*this, StdItem) && NeedsFit(*this, StdItem); }

// Tests one requirement code against its point. A known code that fails tells the player why; the
// refuse helper returns false so that it can close each "test || refuse" line.
bool TPlayObject::CaseOfNeed(std::uint32_t need, std::uint32_t point) {
  const TAbility& w = Abil().m_WAbil;
  const std::uint32_t level = static_cast<std::uint16_t>(w.Level);
  const std::string pt = std::to_string(point);
  auto refuse = [&](const std::string& s) {
    Refuse(*this, s);
    return false;
  };
  auto isMaster = [&] {
    if (!m_MyGuild) return false;
    return g_Social.IsGuildMaster && g_Social.IsGuildMaster(*this);
  };
  // Without a guild the answer is no before any callback is asked. With no castle callback
  // installed, the gap is reported through NotPresent and the requirement counts as unmet.
  auto holdsCastle = [&] {
    if (!m_MyGuild) return false;
    if (g_Social.GuildHoldsCastle) return g_Social.GuildHoldsCastle(*this);
    NotPresent("castle", "TUserCastle.IsMember");
    return false;
  };
  // These codes pass here whatever their point is.
  if (need >= 100 && need <= 106) return true;  // timed kinds
  switch (need) {
    case 0: return level >= point || refuse("需要等级：" + pt);
    case 1: return w.DC2 >= point || refuse("需要破坏：" + pt);
    case 2: return w.MC2 >= point || refuse("需要自然：" + pt);
    case 3: return w.SC2 >= point || refuse("需要灵魂：" + pt);
    case 4: return m_btReLevel >= point || refuse("需要转生等级：" + pt);
    case 5: return GetMoneyList(g_CreditIndex) >= point || refuse("需要声望点：" + pt);
    case 6: return m_MyGuild != nullptr || refuse("行会成员专用");
    case 7: return holdsCastle() || refuse("科城成员专用");
    // One number carries two limits: 20045 asks for m_btReLevel 2 (20045 / 10000) and level 45
    // (the remainder). Both must be met separately.
    case 8:
      return (level >= point % 10000 && m_btReLevel >= point / 10000) ||
             refuse(StrFormat("需要%d转%d级", static_cast<int>(point / 10000), static_cast<int>(point % 10000)));
    case 14: return level == point || refuse("等级必须为：" + pt);
    case 60: return isMaster() || refuse("行会掌门专用");
    case 70: return (isMaster() && holdsCastle()) || refuse("科城城主专用");
    case 241: return !m_sDearName.empty() || refuse("结婚专用");
    case 248: return !m_sMasterName.empty() || refuse("徒弟专用");
    case 249: return m_boMaster || refuse("师傅专用");
    case 250: return !m_sMasterName.empty() || m_boMaster || refuse("收徒或拜师后才可以使用");
    // An upper limit: a player exactly at the point still passes.
    case 251: return level <= point || refuse("等级在" + pt + "以下才可以使用");
    // An unknown code fails without a message, so an item that carries one cannot be worn or used.
    default: return false;
  }
}

// Works in three passes: add up the wanted amounts per id, check every total, then take if bTake
// is set. Ids from 100 up are items, lower ones currencies. With '|' and '#' as separators,
// "1001#2|1001#1|3#500" asks for three pieces of item 1001 and 500 of currency 3.
bool TPlayObject::CheckItemsCanTake(const std::string& sItemsGroup, std::int32_t& ATakeType, bool bTake, bool bIsName,
                                    bool bAutoBuy, char sGroupSeparator, char sItemSeparator,
                                    const std::string& sMsg) {
  // An empty text succeeds and takes nothing. A text of separators alone names no id and ends as
  // false.
  bool result = sItemsGroup.empty();
  // The take type asked for (1 unbound pieces only, 2 bound ones only,
  // else any) selects the pieces counted and taken.
  const std::int32_t takeType = ATakeType;
  // Totals per id in the order first named.
  std::vector<std::pair<std::int32_t, std::int64_t>> totals;
  const TItemMagange* mgr = ItemManager();
  for (const std::string& entry : SplitOn(sItemsGroup, sGroupSeparator)) {
    if (entry.empty()) continue;
    const std::vector<std::string> parts = SplitOn(entry, sItemSeparator);
    std::int64_t count = 1;
    // A count that is absent or unreadable means one.
    if (parts.size() > 1 && !NumberText(parts[1], count)) count = 1;
    std::int64_t id = -1;
    if (bIsName) {
      id = mgr ? mgr->GetStdItemIdx(parts[0]) : 0;
    } else if (!NumberText(parts[0], id)) {
      id = -1;
    }
    if (id < 0) return false;
    // Repeated ids are added up before the check; tested one by one, the same pieces could satisfy
    // several entries.
    auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == id; });
    if (it == totals.end())
      totals.emplace_back(static_cast<std::int32_t>(id), count);
    else
      it->second += count;
  }
  for (const auto& [id, total] : totals) {
    if (id >= 100) {
      const std::int64_t have = Bagt().GetItemCount(id, 0, takeType);
      result = have >= total;
      // Missing pieces may be covered by money, at the price of the first shop entry for this id.
      if (!result && bAutoBuy) {
        std::shared_ptr<const TShopList> shop = ItemSideTables().Shoplist.Get();
        const TShopItem* entry = nullptr;
        for (const TShopItem& s : *shop)
          if (s.nItemId == id) {
            entry = &s;
            break;
          }
        if (entry) {
          // The currency may also be asked for by the group itself, so both sums must be there
          // together: price 50 with 2 pieces missing needs 100, and with 200 of the same currency
          // listed, 300.
          std::int64_t need = static_cast<std::int64_t>(entry->nPrice) * (total - have);
          for (const auto& [cid, ctotal] : totals)
            if (cid == entry->nCostType) need += ctotal;
          result = UseCheckMoney(*this, entry->nCostType, need);
        }
      }
    } else {
      result = UseCheckMoney(*this, id, total);
    }
    // Leaves at the first shortage, before the taking pass has touched anything.
    if (!result) return false;
  }
  if (result && bTake) {
    // From here the parameter is an output: 0 unless a taken piece was bound, in which case the
    // last such state stands.
    ATakeType = 0;
    for (const auto& [id, rawTotal] : totals) {
      // A total of zero or less is taken as one.
      const std::int64_t total = rawTotal <= 0 ? 1 : rawTotal;
      if (id >= 100) {
        // The bind state of the pieces taken goes back to the caller.
        std::int32_t taken = takeType;
        const std::int32_t n =
            Bagt().NewTakeItem(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)), id, sMsg, taken);
        if (CheckIsBindItemByNUm(taken)) ATakeType = taken;
        if (n != total) return false;
      } else if (!UseChangeMoney(*this, id, '-', total, 9, sMsg)) {
        // Money that cannot be taken fails the whole take.
        return false;
      }
    }
  }
  return result;
}

// Asks for pieces of any bind state and drops the state that the longer form reports back.
bool TPlayObject::CheckItemsCanTake(const std::string& sItemsGroup, bool bTake, const std::string& sMsg, bool bIsName,
                                    bool bAutoBuy, char sGroupSeparator, char sItemSeparator) {
  std::int32_t takeType = 0;
  return CheckItemsCanTake(sItemsGroup, takeType, bTake, bIsName, bAutoBuy, sGroupSeparator, sItemSeparator, sMsg);
}

// The map key is not the code, so the records are searched and the first match wins. The shared
// pointer keeps the list alive during the search; out is untouched when nothing matches.
bool TPlayObject::GetUnbindItemRec(std::int32_t nShape, TUnbindInfo& out) const {
  std::shared_ptr<const TUnbindList> list = ItemSideTables().UnbindList.Get();
  for (const auto& [key, rec] : *list)
    if (rec.nUnbindCode == nShape) {
      out = rec;
      return true;
    }
  return false;
}

std::string TPlayObject::GetUnbindItemName(std::int32_t nShape) const {
  TUnbindInfo rec;
  return GetUnbindItemRec(nShape, rec) ? rec.sItemName : std::string();
}

// Gives an index into m_UserItemLooks, or -1 when nothing is found and boGetMem is false.
// Otherwise a blank record is appended; its nMakeIndex is not filled in here, so later searches
// find it only after the caller has set it.
std::int32_t TPlayObject::GetUserItemLooks(std::int64_t nMakeIndex, bool boGetMem) {
  for (std::size_t i = 0; i < m_UserItemLooks.size(); ++i)
    if (m_UserItemLooks[i].nMakeIndex == nMakeIndex) return static_cast<std::int32_t>(i);
  if (!boGetMem) return -1;
  m_UserItemLooks.push_back(TUserItemLooks{});
  return static_cast<std::int32_t>(m_UserItemLooks.size() - 1);
}

}  // namespace quarn
