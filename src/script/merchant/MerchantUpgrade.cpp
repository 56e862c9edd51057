/*
 * Takes a player's weapon in for upgrading and later hands it back with the result. UpgradeWapon
 * checks the weapon, the materials and the money, stores a copy of the weapon in the merchant's
 * upgrade list, saves that list and only then removes the weapon from the body. GetBackupgWeapon
 * finds the entry by the player's name, rolls the result on a fresh clone and drops the entry once
 * the item is settled. The list is shared by both and is saved after each change that stands, so
 * it decides who holds the weapon. Results reach the player as "~@" pages of the merchant.
 */
#include "script/merchant/MerchantUpgrade.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UpgradeInfo.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/hints/MsgHintMgr.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/loaders/MerchantStateFiles.h"
#include "script/merchant/MerchantGoods.h"
#include "script/merchant/MerchantTrade.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

constexpr std::int32_t kLogUpgradeHandIn = 3134;  // LOG_WuQi_SJ
constexpr std::int32_t kLogUpgradeGive = 3132;    // LOG_NpcGive
constexpr std::size_t kMoneyNameChars = 53;
constexpr std::int32_t kWeaponLooks = 1;  // the looks kind of the weapon hand

// Also used to find the definition of a currency, whose number is an item index.
const TItem* UpgDef(std::int32_t nIndex) {
  const TItemMagange* mgr = ItemManager();
  return mgr && nIndex > 0 ? mgr->GetItem(nIndex) : nullptr;
}

std::string HintText(std::int32_t n) {
  const TMsgHintMgr* hints = MsgHint();
  return hints ? hints->GetMsgHint(n) : std::string();
}

// Fills the %s and %d of a hint text with the arguments in turn.
std::string FillHint(const std::string& fmt, std::initializer_list<std::string> args) {
  std::string out;
  auto it = args.begin();
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    // Placeholders are filled in order whatever their letter: "%s x%d" with "Stone" and "3" gives
    // "Stone x3". Once the arguments run out, the remaining placeholders are copied as they are.
    if (fmt[i] == '%' && i + 1 < fmt.size() && (fmt[i + 1] == 's' || fmt[i + 1] == 'd') && it != args.end()) {
      out += *it++;
      ++i;
    } else {
      out += fmt[i];
    }
  }
  return out;
}

// Hints 76 to 78: the hint alone; 79 to 81: its text filled in.
void Hint(TPlayObject& p, std::int32_t n) {
  p.SysMsgHint(n, "");
  p.SysMsg(HintText(n), c_Red, t_System);
}
void HintFilled(TPlayObject& p, std::int32_t n, std::initializer_list<std::string> args) {
  const std::string text = FillHint(HintText(n), args);
  p.SysMsgHint(n, text);
  p.SysMsg(text, c_Red, t_System);
}
// Hints 73 to 75 of the take-back.
void ResultHint(TPlayObject& p, std::int32_t n) {
  p.SysMsgHint(n, "");
  p.SysMsg(HintText(n), c_Red, t_Hint);
}

void RunLabel(TMerchant& m, TPlayObject& p, const char* label) {
  TScriptPlayerRef ref(&p);
  GotoLable(m, ref.get(), label);
}

std::string Stem(const TMerchant& m) { return m.m_sScript + "-" + m.m_sMapName; }

// Returns the code of the save, or 0 when it threw. UpgradeWapon takes 0 as a failure, so an
// exception leads to its undo path instead of escaping halfway through a hand-in.
std::int32_t SaveUpgradingList(TMerchant& m) {
  std::int32_t r = 0;
  try {
    r = SaveUpgradeWeaponRecord(Stem(m), m.m_UpgradeWeaponList);
  } catch (const std::exception&) {
    OutDebugLog(StrFormat("Failure in saving upgradinglist - %s, %d Count=%d", m.m_sCharName.c_str(), r,
                          static_cast<int>(m.m_UpgradeWeaponList.size())));
    r = 0;
  }
  return r;
}

void LogItem(TMerchant& m, TPlayObject& p, std::int32_t ident, const TUserItem& item) {
  const TItem* def = UpgDef(item.GetwIndex());
  if (!def || !def->btRecordLog) return;
  TItemLogRec rec;
  rec.nIdent = ident;
  rec.Actor = &p;
  rec.nMakeIndex = item.GetMakeIndex();
  rec.nItemIdx = item.GetwIndex();
  rec.nCount = 1;
  rec.sReason = MerchantReason(m);
  rec.sMakeIndex = item.GetsMakeIndex();
  rec.sItemText = item.asstring(true);
  WriteItemLog(rec);
}

std::int32_t ToInt(const std::string& s) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, while "12x" and an empty text give 0.
  return s.empty() || *end ? 0 : static_cast<std::int32_t>(v);
}

// Tests a comma-separated list for a repeated entry. Empty pieces are ignored, so "a,,b" has no
// duplicate and "a,b,a" has one.
bool HasDuplicate(const std::string& list) {
  std::set<std::string> seen;
  std::size_t at = 0;
  // The bound includes size() so that a trailing comma works: for "a," the last piece starts at
  // the end, where substr still returns an empty text.
  while (at <= list.size()) {
    const std::size_t comma = list.find(',', at);
    const std::string one = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!one.empty() && !seen.insert(one).second) return true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return false;
}

// The counters a hand-in raises, to put back when its save fails.
struct TCounters {
  std::uint8_t upgradeCount;
  std::int32_t level, exp, exCount;
  // Has to be built before the hand-in changes the weapon, since it reads the current values.
  explicit TCounters(const TUserItem& w)
      : upgradeCount(w.extdt.UpgradeCount()), level(w.GetValue(kValLevel)), exp(w.GetValue(kValExp)),
        exCount(w.GetValue(kValExCount)) {}
  // Writes back all four values, also those the chosen mode left alone, so one call serves each
  // mode.
  void Restore(TUserItem& w) const {
    w.extdt.SetUpgradeCount(upgradeCount);
    w.SetValue(kValLevel, level);
    w.SetValue(kValExp, exp);
    w.SetValue(kValExCount, exCount);
  }
};

}  // namespace

// Adds up a base from the material points, minus the level, plus a third each of durability and
// quality. Type 0 with btDc 8, level 2, durability 10 and quality 7 gives 75 - 2 + 3 + 2 = 78. The
// sum is not clamped; GetBackupgWeapon compares it with a roll over the row's nMacRate.
std::int32_t UpgradeChance(std::uint8_t nType, std::uint8_t btDc, std::uint8_t btSc, std::uint8_t btMc,
                           std::int32_t nNewDura, std::uint16_t nQuality, std::int32_t nLevel) {
  std::int32_t base = 0;
  switch (nType) {
    case 0: base = btDc >= 8 ? 75 : 55; break;
    case 1: base = btMc >= 7 ? 70 : 50; break;
    case 2: base = btSc >= 7 ? 70 : 50; break;
    // The average is an integer division: 7 and 6 give 6, which stays in the lower base of 50.
    case 3: base = (btMc + btSc) / 2 >= 7 ? 70 : 50; break;
    default:
      // GetBackupgWeapon comes here with types 5 to 11; type 4 is settled there without a chance.
      if (btDc > btMc)
        base = btMc >= 8 ? 80 : btMc >= 6 ? 70 : 60;
      else
        base = btMc >= 8 ? 85 : btMc >= 5 ? 75 : 65;
  }
  return base - nLevel + static_cast<std::int32_t>(RoundHalfEven(nNewDura / 3.0)) + nQuality / 3;
}

// bIgnCheck picks the mode. 1 skips the level, experience and material checks and takes neither
// money nor materials, though the player must still own the price. 2 takes the stone, its count
// and the jewellery list from the script's parameters. 0 uses the configured minimums.
void UpgradeWapon(TMerchant& m, TPlayObject& p, std::uint8_t nType, std::int32_t bIgnCheck, const std::string& avParam3,
                  const std::string& avParam4, const std::string& avParam5, const std::string& avParam6) {
  if (IsKuaFu()) return;
  // Set again only after a successful hand-in; GetBackupgWeapon reads it to decide whether a
  // missing entry is worth a page.
  p.m_BoUpgWeapon = false;
  // One pending weapon per player name at this merchant, since the take-back finds the entry by
  // that name alone.
  for (const auto& e : m.m_UpgradeWeaponList)
    if (e && e->sUserName == p.m_sCharName) return RunLabel(m, p, "~@upgradenow_ing");
  TUserItem* weapon = p.Bodyt().UseItem(kUpgWeaponSlot);
  if (!weapon) return;
  const TItem* def = UpgDef(weapon->GetwIndex());
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::uint8_t cnt = weapon->extdt.UpgradeCount();
  const std::int32_t level = weapon->GetValue(kValLevel);
  std::string sStone = cfg->sBlackStone;
  TWeaponLv row;
  bool haveRow = false;
  if (bIgnCheck != 1) {
    if (cnt >= cfg->nUpgradeWeaponMaxCount) return Hint(p, 76);
    if (!def || level >= def->nUpgradeLv) return Hint(p, 77);
    // The row is the one of the level to be reached: a weapon at level 3 needs row 4, and its
    // experience is measured against that row.
    if (!GetWeaponLv(weapon->GetwIndex(), level + 1, row)) {
      OutScriptLog(StrFormat("未配置武器等级-%d", level + 1));
      return;
    }
    haveRow = true;
    if (weapon->GetValue(kValExp) < row.nExp) return Hint(p, 78);
    // "0" in this parameter keeps the configured stone.
    if (bIgnCheck == 2 && avParam3 != "0") sStone = avParam3;
    const std::int64_t n = p.Bagt().GetItemCount(sStone, 0, 0);
    if (bIgnCheck == 2) {
      const std::int32_t need = ToInt(avParam4);
      // With a need of 3, having none gives hint 79 and having two gives hint 80. A need of 0,
      // which ToInt also returns for text that is no number, asks for no stone.
      if (need >= 1 && n < 1) return HintFilled(p, 79, {sStone});
      if (n < need) return HintFilled(p, 80, {sStone, std::to_string(need)});
    } else {
      if (n < cfg->nMinStoneCnt) return HintFilled(p, 80, {sStone, std::to_string(cfg->nMinStoneCnt)});
      const std::int64_t jew = p.Bagt().GetJewCnt();
      // Types 0 to 3 and 5 to 11 have their own jewellery minimums; type 4 has none.
      if (nType <= 3 && jew < cfg->nMinJewCnt) return HintFilled(p, 81, {std::to_string(cfg->nMinJewCnt)});
      if (nType >= 5 && nType <= 11 && jew < cfg->nMinJewAtomCnt)
        return HintFilled(p, 81, {std::to_string(cfg->nMinJewAtomCnt)});
    }
  }
  if (bIgnCheck == 2 && avParam5 != "0" && HasDuplicate(avParam5)) {
    OutScriptLog("所需首饰唯一ID重复！");
    return;
  }
  // Here a missing row does not stop the hand-in; the price then falls back to the configured one.
  if (bIgnCheck == 1) haveRow = GetWeaponLv(weapon->GetwIndex(), level + 1, row);
  std::int64_t price = 0;
  std::int32_t money = 1;
  if (haveRow && row.nPrice > 0) {
    // The cap keeps a huge unsigned price from turning negative in the signed type.
    price = static_cast<std::int64_t>(std::min<std::uint64_t>(row.nPrice, INT64_MAX));
    money = row.nMoneyType;
  } else {
    price = std::max(cfg->nUpgradeWeaponPrice, 0);
  }
  // A price of 0 is refused as a configuration error, in mode 1 too, so a free upgrade cannot be
  // set up this way.
  if (price == 0) {
    p.SysMsg("[失败]:武器升级,货币配置错误!", c_Red, t_System);
    return;
  }
  if (!p.CheckMoney(money, price)) {
    // Without a definition for the currency the message names gold.
    const TItem* cur = money >= 1 ? UpgDef(money) : nullptr;
    if (!cur)
      p.SysMsg(StrFormat("[失败]:货币不足，需要金币，数量%lld", static_cast<long long>(price)), c_Red, t_System);
    else
      p.SysMsg("[失败]:货币不足，需要" + CutUtf8Chars(cur->Name, kMoneyNameChars) +
                   StrFormat("，数量%lld", static_cast<long long>(price)),
               c_Red, t_System);
    return;
  }
  // A pending result or no definition: nothing is taken.
  if (weapon->GetwIndex() == 0 || (bIgnCheck != 1 && weapon->GetValue(kValPending) != 0))
    return RunLabel(m, p, "~@upgradenow_fail");

  // Taken before the first change to the weapon, for the undo at the end.
  const TCounters before(*weapon);
  if (bIgnCheck != 1) {
    // The money goes first, so a refusal here leaves the weapon's counters untouched.
    if (!p.ChangeMoney(money, '-', static_cast<std::uint64_t>(price), 0, "武器升级", true)) {
      return RunLabel(m, p, "~@upgradenow_fail");
    }
    MerchantCastleShare(m, price);
    weapon->extdt.SetUpgradeCount(static_cast<std::uint8_t>(cnt + 1));
    weapon->SetValue(kValLevel, level + 1);
    weapon->SetValue(kValExp, 0);
  } else {
    weapon->SetValue(kValExCount, weapon->GetValue(kValExCount) + 1);
  }
  p.SendMoney();

  auto info = std::make_unique<TUpgradeInfo>();
  info->sUserName = p.m_sCharName;
  info->UpdItemObj.reset(std::make_unique<TUserItem>());
  // Cloned after the counters were raised, so the stored copy, which is what the player gets back,
  // already carries the new level and the cleared experience.
  info->UpdItemObj->CloneFrom(weapon);
  // The materials leave the bag here, and their totals come back through the info fields that
  // UpgradeChance later reads.
  if (bIgnCheck != 1)
    p.Bagt().TakeUpgradeMaterials(bIgnCheck, sStone, avParam4, avParam5, avParam6, info->btDc, info->btSc,
                                  info->btMc, info->nNewDura, info->nQuality);
  info->dtTime = UnixToLocalDateTime(GetUnixTime());
  info->dwGetBackTick = GetTickCount64();
  info->nType = nType;
  OutDebugLog(StrFormat("request save upg %d %s %d", weapon->GetwIndex(), weapon->GetsMakeIndex().c_str(),
                        static_cast<int>(m.m_UpgradeWeaponList.size())));
  m.m_UpgradeWeaponList.push_back(std::move(info));
  const std::int32_t saved = SaveUpgradingList(m);
  // Success codes are above 10 and end in 1: 11 and 21 pass, 1 and 20 do not. The weapon leaves
  // the body only after this test, so a failed save never costs the player the weapon.
  if (saved > 10 && saved % 10 == 1) {
    LogItem(m, p, kLogUpgradeHandIn, *weapon);
    // Index and make index are copied because the weapon pointer must not be used after
    // DelPosItem.
    const std::string mi = weapon->GetsMakeIndex();
    const std::int32_t idx = weapon->GetwIndex();
    p.SendDelItems(*weapon, 0);
    // The hand-in is logged above; the weapon is not recycled.
    p.Bodyt().DelPosItem(kUpgWeaponSlot, false, std::string());
    p.RecalcAbilitys(true);
    p.FeatureChanged(kWeaponLooks, p.Bodyt().GetWeaponID(), 0, true);
    p.FeatureChanged(FC_WEAPONEFF, 0, 0, true);
    p.SendAbility();
    p.m_BoUpgWeapon = true;
    OutDebugLog(StrFormat("request save success %d %s %d", idx, mi.c_str(),
                          static_cast<int>(m.m_UpgradeWeaponList.size())));
    return RunLabel(m, p, "~@upgradenow_ok");
  }
  // The save failed: the entry goes, the price comes back, the counters
  // are as they were.
  m.m_UpgradeWeaponList.pop_back();
  before.Restore(*weapon);
  // Mode 1 took no money, so nothing is paid back.
  if (bIgnCheck != 1) p.ChangeMoney(money, '+', static_cast<std::uint64_t>(price), 0, "武器升级退回", true);
  p.SendMoney();
  OutErrorLog("[merchant] the upgrade list of " + m.m_sCharName + " could not be saved; " + p.m_sCharName +
              " keeps the weapon and the price");
  RunLabel(m, p, "~@upgradenow_fail");
}

// Hands back the player's upgraded weapon. boOK forces a success, bDontAtt judges the result at
// once instead of leaving it pending on the item, boNotHint silences the page for a player without
// a hand-in, and boAutoTakeOn puts the weapon on afterwards.
void GetBackupgWeapon(TMerchant& m, TPlayObject& p, bool bDontAtt, bool boOK, bool boNotHint, bool boAutoTakeOn) {
  static const char* const kLabels[] = {"~@getbackupgnow_fail", "~@getbackupgnow_ing", "~@getbackupgnow_ok"};
  // outcome is the index into kLabels, and 3 stands for no page. finish captures it by reference
  // and so uses the value set last.
  std::int32_t outcome = (!p.m_BoUpgWeapon && boNotHint) ? 3 : 0;
  auto finish = [&] {
    if (outcome < 3) RunLabel(m, p, kLabels[outcome]);
  };
  // Checked before the roll, so a full bag leaves the entry untouched.
  if (!p.IsEnoughBag(1)) return RunLabel(m, p, "~@getbackupgnow_bagfull");
  std::size_t at = m.m_UpgradeWeaponList.size();
  for (std::size_t i = m.m_UpgradeWeaponList.size(); i-- > 0;)
    if (m.m_UpgradeWeaponList[i] && m.m_UpgradeWeaponList[i]->sUserName == p.m_sCharName) {
      at = i;
      break;
    }
  if (at == m.m_UpgradeWeaponList.size() || !m.m_UpgradeWeaponList[at]->UpdItemObj) {
    OutDebugLog(StrFormat("UpgradeInfo nil %s %d", p.m_sCharName.c_str(),
                          static_cast<int>(m.m_UpgradeWeaponList.size())));
    return finish();
  }
  TUpgradeInfo& info = *m.m_UpgradeWeaponList[at];
  // info and copy refer into the list entry, so neither may be used after drop() has erased it.
  const TUserItem& copy = *info.UpdItemObj;
  const std::int32_t level = copy.GetValue(kValLevel);
  TWeaponLv row;
  // Without its level row the entry stays: the weapon is not lost.
  if (!GetWeaponLv(copy.GetwIndex(), level + 1, row)) {
    p.SysMsg(StrFormat("未配置武器等级-%d", level + 1), c_Red, t_System);
    OutDebugLog(StrFormat("not GetWeaponLv: %s %d %s", p.m_sCharName.c_str(), copy.GetwIndex(),
                          copy.GetsMakeIndex().c_str()));
    return;
  }
  auto drop = [&] {
    m.m_UpgradeWeaponList.erase(m.m_UpgradeWeaponList.begin() + static_cast<std::ptrdiff_t>(at));
    SaveUpgradingList(m);
  };
  const TDateTime now = UnixToLocalDateTime(GetUnixTime());
  // TDateTime counts in days and llround rounds halves up here: 2.5 days count as 3, so a limit of
  // 3 is reached after two and a half days.
  const std::int64_t days = static_cast<std::int64_t>(std::llround(now - info.dtTime));
  if (days >= g_DataConfig->nClearExpireUpgradeWeaponDays) {
    OutScriptLog(StrFormat("upgrade entry of %s expired after %lld days: item %d %s", p.m_sCharName.c_str(),
                           static_cast<long long>(days), copy.GetwIndex(), copy.GetsMakeIndex().c_str()));
    // The entry is removed without handing the weapon over; the log line above, which still needs
    // copy, has to come first.
    drop();
    outcome = 1;
    return finish();
  }
  // The result goes onto a clone, so the entry keeps the weapon as it was handed in until drop()
  // runs.
  auto item = std::make_unique<TUserItem>();
  item->CloneFrom(&copy);
  if (info.nType == 4) {
    const std::int32_t d = info.nNewDura;
    // Type 4 raises the maximum durability without a roll: a material durability of 17 adds 2000,
    // and 0 adds nothing.
    item->DuraMax += d >= 1 && d <= 15 ? 1000 : d >= 16 && d <= 19 ? 2000 : d >= 20 && d <= 255 ? 3000 : 0;
  } else if (info.nType <= 3 || (info.nType >= 5 && info.nType <= 11)) {
    const std::int32_t chance =
        UpgradeChance(info.nType, info.btDc, info.btSc, info.btMc, info.nNewDura, info.nQuality, level);
    // boOK is tested first, so a forced success makes no roll.
    const bool ok = boOK || GameRandom(row.nMacRate) < chance;
    if (info.nType <= 3) {
      if (ok) {
        // The bonus goes into the high 16 bits and the type plus 1 into the low ones: type 0 with
        // a bonus of 2 gives 131073. A failed roll stores a plain 1.
        item->SetValue(kValPending, (static_cast<std::int32_t>(row.nAddValue) << 16) + info.nType + 1);
        item->SetValue(kValAddMode, GameRandom(100) < row.nAddLowValue ? 1 : 0);
      } else {
        item->SetValue(kValPending, 1);
      }
    } else {
      // These types are stored without the plus 1: type 6 with a bonus of 3 gives 3 * 65536 + 6 =
      // 196614.
      item->SetValue(kValPending, ok ? (static_cast<std::int32_t>(row.nMacAddValue) << 16) + info.nType : 1);
    }
    // One value holds two counters, wins in the high 16 bits and losses in the low ones:
    // 0x00020003 becomes 0x00030003 after a win. Unsigned arithmetic keeps the shift free of sign
    // bits, and the masks stop one counter from carrying into the other.
    const std::uint32_t rolls = static_cast<std::uint32_t>(item->GetValue(kValRollCount));
    const std::uint32_t won = (rolls >> 16) + (ok ? 1 : 0), lost = (rolls & 0xFFFF) + (ok ? 0 : 1);
    item->SetValue(kValRollCount, static_cast<std::int32_t>(((won & 0xFFFF) << 16) | (lost & 0xFFFF)));
  }
  LogItem(m, p, kLogUpgradeGive, *item);
  if (bDontAtt && item->GetValue(kValPending) != 0) {
    // A good result gives hint 74 and a failed one that the configuration spares gives hint 75;
    // both go on to the bag. Otherwise the weapon is disposed of with hint 73, and the entry goes
    // with it.
    if (CheckWeaponUpgradeStatus(*item)) {
      ResultHint(p, 74);
    } else if (g_DataConfig->boUpgradeFailNotBreakWeapon) {
      ResultHint(p, 75);
    } else {
      drop();
      DisPoseUserItem(item, false);
      ResultHint(p, 73);
      outcome = 2;
      return finish();
    }
  }
  // Copied first because AddItemToBag receives the owning pointer, while the log and the take-on
  // below still need the index.
  const std::string mi = item->GetsMakeIndex();
  // The entry goes only once the weapon is in the bag.
  if (!p.AddItemToBag(item, false, 0, false)) {
    OutErrorLog("[merchant] " + p.m_sCharName + "'s upgraded weapon " + mi + " found no place; it stays with " +
                m.m_sCharName);
    // This overrides the silent 3, so the failure page runs even with boNotHint.
    outcome = 0;
    return finish();
  }
  drop();
  if (boAutoTakeOn) p.ClientTakeOnItems(kUpgWeaponSlot, mi);
  outcome = 2;
  finish();
}

}  // namespace quarn
