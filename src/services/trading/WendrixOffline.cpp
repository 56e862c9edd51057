// The player requests of the trading worker that need the game database:
// the login visit check (is the character locked for sale, or owned by
// another account?) and the view of a character's whole data, online or
// not (its looks, equipment, bag, storage, titles, abilities and shown
// currencies), cached per character.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "database/sql/SqlDialect.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/AbilJson.h"
#include "foundation/records/HumData.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "services/trading/WendrixSaleOpsImpl.h"
#include "services/trading/WendrixSellDbThread.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

constexpr std::int32_t kShowMoneyMax = 99;
constexpr std::size_t kShowNumberDigits = 9;  // fits 32 bits
constexpr std::int32_t kShowUvalSlots = 255;  // "B"n: 0..254
constexpr std::int32_t kShowBvalSlots = 100;  // "U"n: 0..99
constexpr const char* kTitleListVar = "PlayerTitles";
constexpr const char* kTitleCurVar = "PlayerTitlesCur";

using TJson = nlohmann::ordered_json;

std::string ViewDump(const TJson& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The bytes of a binary column (a text column's bytes as they are).
std::string ColBytes(const TSqlRow& r, std::size_t i) {
  if (i >= r.Size()) return {};
  if (const auto* b = std::get_if<TSqlBytes>(&r.cols[i])) return b->data;
  if (const auto* t = std::get_if<std::string>(&r.cols[i])) return *t;
  return {};
}

template <class T, std::size_t N>
void CopyBytes(T (&arr)[N], const std::string& bytes) {
  std::memcpy(arr, bytes.data(), std::min(sizeof arr, bytes.size()));
}

// The slot of a "B"/"U" entry name: the digits after the letter (none: 0);
// -1 when they are no number.
std::int32_t ShowSlot(const std::string& key) {
  const std::string rest = key.substr(1);
  if (rest.empty()) return 0;
  if (!IsStringNumber(rest) || rest.size() > 4) return -1;
  return Str_ToInt(rest, -1);
}

}  // namespace

std::int32_t WendrixVisitResult(const TWendrixVisitRow& row, const std::string& playerAccount) {
  if (!row.found) return 0;
  if (row.lockHum > 0) return 1;
  return SameTextAscii(row.account, playerAccount) ? 0 : 2;
}

void TWendrixSaleOps::DropView(const std::string& sUserID) {
  const auto it = m_views.find(sUserID);
  if (it != m_views.end()) it->second->second.clear();
}

void TWendrixSaleOps::CheckCanVisit(std::uint64_t player, const std::string& sUserId) {
  TWendrixVisitRow row;
  {
    std::lock_guard<std::recursive_mutex> g(m_w.Lock());
    m_w.Exec("SELECT FLD_USERID, FLD_ACCOUNT, FLD_LOCKHUM FROM " + m_w.Dialect().ReadTable("TBL_CHARACTER") +
                 " WHERE FLD_USERID = ?",
             {SqlText(sUserId)}, [&](const TSqlRow& r) {
               row.found = true;
               row.account = r.Text(1);
               row.lockHum = r.Int(2);
               return false;
             });
  }
  if (m_hooks.visitRow) m_hooks.visitRow(player, row);
}

void TWendrixSaleOps::QueryOffLineUserAllInfo(std::uint64_t player, const std::string& sUserID) {
  std::string text;
  auto it = m_views.find(sUserID);
  if (it != m_views.end() && !it->second->second.empty()) {
    m_viewOrder.splice(m_viewOrder.begin(), m_viewOrder, it->second);
    text = it->second->second;
  } else {
    text = GetOffLineUserAllInfo(sUserID);
    it = m_views.find(sUserID);  // (the build does not touch the cache)
    if (it != m_views.end()) {
      it->second->second = text;
      m_viewOrder.splice(m_viewOrder.begin(), m_viewOrder, it->second);
    } else {
      m_viewOrder.emplace_front(sUserID, text);
      m_views[sUserID] = m_viewOrder.begin();
      while (m_views.size() > kWendrixViewCacheSize) {
        m_views.erase(m_viewOrder.back().first);
        m_viewOrder.pop_back();
      }
    }
  }
  if (m_hooks.offlineView) m_hooks.offlineView(player, text);
}

bool TWendrixSaleOps::GetHumAll(const std::string& sUserID, THumDataInfo& rcd) {
  rcd = THumDataInfo{};
  THumData& d = rcd.Data;
  bool found = false;
  std::string uid = sUserID;
  while (!uid.empty() && uid.back() == ' ') uid.pop_back();
  while (!uid.empty() && uid.front() == ' ') uid.erase(0, 1);
  try {
    m_w.Exec(
        "SELECT FLD_USERID, FLD_CHARACTER, FLD_MAPNAME, FLD_CX, FLD_CY, FLD_DIR, FLD_HAIR, FLD_SEX, FLD_JOB, "
        "FLD_HAIRCOLOR, FLD_LEVEL, FLD_HP, FLD_MP, FLD_EXP, FLD_StatusTimeArr, FLD_HOMEMAP, FLD_HOMEX, FLD_HOMEY, "
        "FLD_BONUS_DC, FLD_BONUS_MC, FLD_BONUS_SC, FLD_BONUS_AC, FLD_BONUS_MAC, FLD_BONUS_HP, FLD_BONUS_MP, "
        "FLD_BONUS_HIT, FLD_BONUS_SPEED, FLD_BONUS_X2, FLD_BONUSPOINT, FLD_RELEVEL, FLD_MASTERNAME, FLD_MASTER, "
        "FLD_DEARNAME, FLD_STORAGEPWD, FLD_PAYMENTPOINT, FLD_PKPOINT, FLD_ALLOWGROUP, FLD_BTF9, FLD_ATTACKMODE, "
        "FLD_INCHEALTH, FLD_INCSPELL, FLD_INCHEALING, FLD_FIGHTZONEDIE, FLD_ACCOUNT, FLD_LOCKLOGON, "
        "FLD_HUNGRYSTATE, FLD_ALLOWGUILDRECALL, FLD_GROUPRECALLTIME, FLD_UPDATEDATETIME, FLD_ALLOWGROUPRECALL, "
        "FLD_EE, FLD_QUESTUNITOPEN, FLD_QUESTUNIT, FLD_QUESTFLAG, FLD_MONEY, FLD_SYSVAR, FLD_UVAR, FLD_SDKID, "
        "FLD_MARRYCOUNT, FLD_OFFLINE_TIME, FLD_SUCKDAMAGECOUNT, FLD_SUCKDAMAGEBILI, FLD_SUCKDAMAGERATE, "
        "FLD_QUAVITEMBOXOPENED, FLD_HERONAME, FLD_HEROUSERID, FLD_appendstring FROM " +
            m_w.Dialect().ReadTable("TBL_CHARACTER") + " WHERE FLD_USERID = ?",
        {SqlText(uid)}, [&](const TSqlRow& r) {
          found = true;
          std::size_t i = 0;
          auto I = [&]() { return r.Int(i++); };
          auto T = [&]() { return r.Text(i++); };
          auto B = [&]() { return ColBytes(r, i++); };
          d.sUserID.Set(T());
          d.sChrName.Set(T());
          d.sCurMap.Set(T());
          d.wCurX = static_cast<std::uint16_t>(I());
          d.wCurY = static_cast<std::uint16_t>(I());
          d.btDir = static_cast<std::uint8_t>(I());
          d.btHair = static_cast<std::uint8_t>(I());
          d.btSex = static_cast<std::uint8_t>(I());
          d.btJob = static_cast<std::uint8_t>(I());
          d.btHairColor = static_cast<std::uint32_t>(I());
          d.Abil.Level = static_cast<std::uint16_t>(I());
          d.Abil.HP = I();
          d.Abil.MP = I();
          d.Abil.Exp = I();
          CopyBytes(d.wStatusTimeArr, B());
          d.sHomeMap.Set(T());
          d.wHomeX = static_cast<std::uint16_t>(I());
          d.wHomeY = static_cast<std::uint16_t>(I());
          d.BonusAbil.DC = static_cast<std::uint16_t>(I());
          d.BonusAbil.MC = static_cast<std::uint16_t>(I());
          d.BonusAbil.SC = static_cast<std::uint16_t>(I());
          d.BonusAbil.AC = static_cast<std::uint16_t>(I());
          d.BonusAbil.MAC = static_cast<std::uint16_t>(I());
          d.BonusAbil.HP = static_cast<std::uint16_t>(I());
          d.BonusAbil.MP = static_cast<std::uint16_t>(I());
          d.BonusAbil.Hit = static_cast<std::uint8_t>(I());
          d.BonusAbil.Speed = static_cast<std::int32_t>(I());
          d.BonusAbil.X2 = static_cast<std::uint8_t>(I());
          d.nBonusPoint = static_cast<std::int32_t>(I());
          d.btReLevel = static_cast<std::uint8_t>(I());
          d.sMasterName.Set(T());
          d.btMaster = static_cast<std::uint8_t>(I());
          d.sDearName.Set(T());
          d.sStoragePwd.Set(T());
          d.nPayMentPoint = static_cast<std::int32_t>(I());
          d.nPKPoint = static_cast<std::int32_t>(I());
          d.btAllowGroup = static_cast<std::uint8_t>(I());
          d.btF9 = static_cast<std::uint8_t>(I());
          d.btAttatckMode = static_cast<std::uint8_t>(I());
          d.btIncHealth = static_cast<std::uint8_t>(I());
          d.btIncSpell = static_cast<std::uint8_t>(I());
          d.btIncHealing = static_cast<std::uint8_t>(I());
          d.btFightZoneDieCount = static_cast<std::uint8_t>(I());
          d.sAccount.Set(T());
          d.boLockLogon = I() == 1;
          d.nHungerStatus = static_cast<std::int32_t>(I());
          d.boAllowGuildReCall = I() == 1;
          d.wGroupRcallTime = static_cast<std::uint16_t>(I());
          d.dBodyLuck = r.Real(i++);
          d.boAllowGroupReCall = I() == 1;
          d.btEE = static_cast<std::uint8_t>(I());
          CopyBytes(d.QuestUnitOpen, B());
          CopyBytes(d.QuestUnit, B());
          CopyBytes(d.QuestFlag, B());
          CopyBytes(d.MoneyArr, B());
          CopyBytes(d.SysVar, B());
          CopyBytes(d.Uval, B());
          d.sSdkid.Set(T());
          d.btMarryCount = static_cast<std::uint8_t>(I());
          d.dLastLogOut = r.Real(i++);
          d.SuckDamageRec.nCount = static_cast<std::int32_t>(I());
          d.SuckDamageRec.wBiLi1000 = static_cast<std::uint16_t>(I());
          d.SuckDamageRec.btRate100 = static_cast<std::uint8_t>(I());
          d.boQuavItemBoxOpened = I() == 1;
          d.sHeroChrName.Set(T());
          d.sHeroUid.Set(T());
          d.AppendString = T();
          return false;
        });
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[TDM.GetHumAll].Exception ") + e.what());
    rcd = THumDataInfo{};
    return false;
  }
  return found;
}

std::string TWendrixSaleOps::GetOffLineUserAllInfo(const std::string& sUserID) {
  if (sUserID.empty()) return {};
  TJson j = TJson::object();
  THumDataInfo rcd;
  if (GetHumAll(sUserID, rcd)) {
    // A holder of the character's data off the world (it never plays, and
    // what it would send has no connection to go to).
    auto p = std::make_unique<TPlayObject>();
    p->GetHumData(rcd, 1);
    j["Name"] = p->m_sCharName;
    j["Color"] = 255;
    j["Sex"] = p->m_btGender;
    j["Hair"] = p->m_btHair;
    j["HairColor"] = p->m_btHairColor;
    j["Job"] = p->m_btJob;
    j["QuavItemBoxOpened"] = m_hooks.quavBoxShown && m_hooks.quavBoxShown() && p->m_boQuavItemBoxOpened;
    std::string guild, rankName;
    std::int32_t rank = 0;
    if (m_hooks.guildOf && m_hooks.guildOf(p->m_sUserID, guild, rank, rankName)) {
      j["GuildName"] = guild;
      j["Rank"] = rank;
      j["RankName"] = rankName;
    }
    j["Items"] = TJson::parse(p->Bodyt().toClient("[]"), nullptr, false);
    j["BagItems"] = TJson::parse(p->Bagt().ToClient(), nullptr, false);
    TJson store = TJson::array();
    for (const auto& it : p->m_StorageItemList)
      if (it) store.push_back(TJson::parse(UserItemToClient(*it, p->m_sUserID), nullptr, false));
    j["StoreItems"] = std::move(store);
    for (const char* k : {"Items", "BagItems"})
      if (j[k].is_discarded()) j[k] = TJson::array();
    // Titles, from the saved variables (no title script runs here).
    std::string list, cur;
    {
      std::lock_guard<std::recursive_mutex> g(m_w.Lock());
      m_w.Exec("SELECT FLD_VAR_NAME, FLD_VAR_VALUE FROM " + m_w.Dialect().ReadTable("TBL_VAR") +
                   " WHERE FLD_USERID = ? AND (FLD_VAR_NAME = ? OR FLD_VAR_NAME = ?)",
               {SqlText(p->m_sUserID), SqlText(kTitleCurVar), SqlText(kTitleListVar)}, [&](const TSqlRow& r) {
                 const std::string name = r.Text(0);
                 if (name == "PLAYERTITLES") list = r.Text(1);
                 if (name == "PLAYERTITLESCUR") cur = r.Text(1);
                 return true;
               });
    }
    TJson titles = TJson::array();
    std::int32_t active = -1;
    const std::int32_t curIdx = Str_ToInt(cur, 0);
    std::string rest = list, entry;
    while (!rest.empty()) {
      rest = GetValidStr3(rest, entry, ",");
      if (entry.empty()) continue;
      std::string idxText;
      const std::string countText = GetValidStr3(entry, idxText, "=");
      const std::int32_t idx = Str_ToInt(idxText, 0);
      if (idx == 0) continue;
      titles.push_back({idx, Str_ToInt64(countText, 0)});
      if (curIdx > 0 && idx == curIdx) active = idx;
    }
    if (active >= 0) j["active"] = active;
    j["Titles"] = std::move(titles);
    // Worn items count; nothing is sent from the holder.
    p->RecalcAbilitys(false);
    j["UserState"] = TJson::parse(ConverAbil(p->uAbil->GetAbil(false, p->m_sUserID)), nullptr, false);
    if (j["UserState"].is_discarded()) j["UserState"] = TJson::object();
  }
  const std::shared_ptr<const TWendrixShowMoney> show = m_hooks.showMoney ? m_hooks.showMoney() : nullptr;
  if (show && !show->keys.empty()) {
    TJson money = TJson::array();
    THumanDBExtObj ext;
    ext.Initiailize();
    if (!rcd.Data.AppendString.empty()) ext.ReadString(rcd.Data.AppendString, true);
    for (const std::string& key : show->keys) {
      if (key.empty()) continue;
      // A number, leading zeros and all ("007" is money 7), as the loader
      // reads it when it leaves the name out of the variable look-up.
      const std::int32_t n = IsStringNumber(key) && key.size() <= kShowNumberDigits ? Str_ToInt(key, 0) : 0;
      if (n >= 1 && n <= kShowMoneyMax) {
        money.push_back({{"ID", std::to_string(n)}, {"Count", std::to_string(rcd.Data.MoneyArr[n - 1])}});
      } else if (key[0] == 'B') {
        const std::int32_t s = ShowSlot(key);
        if (s >= 0 && s < kShowUvalSlots) money.push_back({{"ID", key}, {"Count", std::to_string(rcd.Data.Uval[s])}});
      } else if (key[0] == 'U') {
        const std::int32_t s = ShowSlot(key);
        if (s >= 0 && s < kShowBvalSlots && static_cast<std::size_t>(s) < ext.BVal.size())
          money.push_back({{"ID", key}, {"Count", std::to_string(ext.BVal[static_cast<std::size_t>(s)])}});
      }
    }
    if (!show->varKeys.empty()) {
      std::string sql = "SELECT FLD_VAR_NAME, FLD_VAR_VALUE FROM " + m_w.Dialect().ReadTable("TBL_VAR") +
                        " WHERE FLD_USERID = ? AND FLD_VAR_NAME IN (";
      std::vector<TSqlValue> params{SqlText(sUserID)};
      for (std::size_t i = 0; i < show->varKeys.size(); ++i) {
        sql += i ? ", ?" : "?";
        params.push_back(SqlText(show->varKeys[i]));
      }
      sql += ")";
      std::lock_guard<std::recursive_mutex> g(m_w.Lock());
      m_w.Exec(sql, params, [&](const TSqlRow& r) {
        money.push_back({{"ID", r.Text(0)}, {"Count", r.Text(1)}});
        return true;
      });
    }
    j["MoneyList"] = std::move(money);
  }
  return ViewDump(j);
}

}  // namespace quarn
