// The character record: GetHumData copies a loaded record into the player,
// MakeSaveRcd builds the record to save from it; one is the other's exact
// inverse for every field the player keeps (the ability block's derived
// values excepted: the record's AC to SC and weights are rebuilt, not kept).
#include <algorithm>
#include <cstdio>
#include <limits>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/HumData.h"
#include "foundation/records/HumDataVersion.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/TextCoding.h"
#include "items/body/Body.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/instances/UseMakeIndex.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/MoneyCells.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// The article property of items that vanish when their owner logs off, and
// the item-log ident of such a vanishing.
constexpr std::int32_t kPropGoneAtLogOff = 6;
constexpr std::int32_t kLogItemTimeout = 3105;

// The items of a record list move into a player list (elements of other
// classes are dropped with a logged line).
void TakeItems(TSDList& from, std::vector<std::unique_ptr<TUserItem>>& to, const std::string& who) {
  // What the target list held before is destroyed, so a second load does not add to the first.
  to.clear();
  while (!from.Empty()) {
    // Taking from the front until the list is empty keeps the record's order.
    std::unique_ptr<TMsgObj> o = from.Extract(0);
    if (auto* it = dynamic_cast<TUserItem*>(o.get())) {
      // The new unique_ptr below owns the same object, so o must let go of it first or it would be
      // deleted twice.
      o.release();
      to.emplace_back(it);
    } else {
      OutErrorLog("GetHumData: " + who + " has a non-item entry in an item list; dropped");
    }
  }
}

// Lends the player's items to the extension while it is written and takes
// them back on every way out.
class TLentItems {
 public:
  // Moves every item out of the player's list into the extension's. The list must be empty at this
  // point, because the destructor takes its items back by count from the front. Until then the
  // player's own list holds none of them.
  TLentItems(TKeyedItemList& own, TSDList& list) : m_own(own), m_list(list) {
    std::vector<std::unique_ptr<TUserItem>> items = m_own.TakeAll();
    m_count = items.size();
    for (auto& p : items) m_list.Add(std::unique_ptr<TMsgObj>(p.release()));
  }
  // Runs on a normal exit and during an exception alike. It extracts index 0 m_count times, so
  // three lent items come back as first, second, third. The static_cast holds because the
  // constructor put only TUserItem objects there.
  ~TLentItems() {
    for (std::size_t i = 0; i < m_count; ++i) {
      std::unique_ptr<TMsgObj> o = m_list.Extract(0);
      m_own.push_back(std::unique_ptr<TUserItem>(static_cast<TUserItem*>(o.release())));
    }
  }
  // A copy would take the same items back a second time.
  TLentItems(const TLentItems&) = delete;
  TLentItems& operator=(const TLentItems&) = delete;

 private:
  TKeyedItemList& m_own;
  TSDList& m_list;
  std::size_t m_count = 0;
};

// The record's upgrade values in the order the player keeps them.
constexpr std::uint16_t THumData::*kHumUpgrade[14] = {
    &THumData::UpgradeMaxDC, &THumData::UpgradeMaxMC, &THumData::UpgradeMaxSC,  &THumData::UpgradeMaxHP,
    &THumData::UpgradeMaxMP, &THumData::UpgradeMaxAC, &THumData::UpgradeMaxMAC, &THumData::UpgradeFire,
    &THumData::UpgradeICE,   &THumData::UpgradeThun,  &THumData::UpgradeWind,   &THumData::UpgradeHOLY,
    &THumData::UpgradeDark,  &THumData::UpgradePhan};

// Turns a remaining time into the record's whole seconds, rounded down and held within 16 bits:
// 1999 ms gives 1, 70,000,000 ms gives 65535 instead of wrapping, and zero or a negative time
// gives 0.
std::uint16_t SecondsOfMs(std::int64_t ms) {
  if (ms <= 0) return 0;
  const std::int64_t s = ms / 1000;
  return static_cast<std::uint16_t>(std::min<std::int64_t>(s, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

// Builds the identity text in three forms: plain, GBK and encoded. For the id A1 the plain form is
// {"UserID":"A1"}. None of them follows m_sUserID by itself, so this must run again whenever the
// id changes.
void TPlayObject::SetFormatIds() {
  m_formatId = "{\"UserID\":\"" + m_sUserID + "\"}";
  m_sEnformatIdGbk = Utf8ToGbk(m_formatId);
  m_EnformatId = EncodeString(m_formatId);
}

// Reads the fixed fields from rcd.Data and the variable part (items, skills, script values,
// version) from AppendString, parsed into a local ext first. A field added here needs its
// counterpart in MakeSaveRcd, or it is lost at the next save. Only AType 0 also loads the variable
// list at the end.
void TPlayObject::GetHumData(const THumDataInfo& rcd, int AType) {
  const THumData& d = rcd.Data;
  THumanDBExtObj ext;
  ext.Initiailize();
  if (!d.AppendString.empty()) {
    TMsgReadResult r = ext.ReadString(d.AppendString, true);
    // A damaged extension is logged but does not end the load: the fixed fields are still taken,
    // and the rest comes from whatever ext holds.
    if (!r.Ok()) OutErrorLog("GetHumData: the extension of " + d.sUserID.Get() + " is damaged: " + r.Error);
  }

  m_sCharName = d.sChrName.Get();
  m_sMapName = d.sCurMap.Get();
  m_sUserID = d.sUserID.Get();
  SetFormatIds();
  m_nCurrX = d.wCurX;
  m_nCurrY = d.wCurY;
  // Only the low three bits count, which keeps the direction within 0 to 7; a stored 9 becomes 1.
  m_btDirection = static_cast<std::uint8_t>(d.btDir & 7);
  m_btHair = d.btHair;
  m_btHairColor = d.btHairColor;
  m_btGender = d.btSex;
  m_btJob = d.btJob;
  m_UpdateTime = d.dBodyLuck;
  // The record is const, so the derived values are cleared on a copy, before initAbil receives it.
  TAbility abil = d.Abil;
  abil.AC1 = abil.AC2 = abil.MAC1 = abil.MAC2 = abil.DC1 = abil.DC2 = abil.MC1 = abil.MC2 = abil.SC1 = abil.SC2 = 0;
  abil.MaxWeight = abil.WearWeight = abil.MaxWearWeight = abil.HandWeight = 0;
  uAbil->initAbil(abil);
  m_sHomeMap = d.sHomeMap.Get();
  m_nHomeX = d.wHomeX;
  m_nHomeY = d.wHomeY;
  // The record holds seconds, the player milliseconds. MakeSaveRcd divides again and drops the
  // fraction, so 1999 ms left at a save comes back as 1000.
  for (int i = 0; i < 50; ++i) m_wStatusTimeArr[static_cast<std::size_t>(i)] = d.wStatusTimeArr[i] * 1000;
  m_BonusAbil = d.BonusAbil;
  m_nBonusPoint = d.nBonusPoint;
  m_btReLevel = d.btReLevel;
  m_sMasterName = d.sMasterName.Get();
  // Only the value 1 makes a master, while the group flag below accepts any value above zero.
  m_boMaster = d.btMaster == 1;
  m_nPayMentPoint = d.nPayMentPoint;
  uAbil->m_nPkPoint = d.nPKPoint;
  m_boAllowGroup = d.btAllowGroup > 0;
  m_btF9 = d.btF9;
  m_btEE = d.btEE;
  m_btEF = d.btEF;
  m_btAttatckMode = d.btAttatckMode;
  m_nIncHealth = d.btIncHealth;
  m_nIncSpell = d.btIncSpell;
  m_nIncHealing = d.btIncHealing;
  m_nFightZoneDieCount = d.btFightZoneDieCount;
  m_sAccount = d.sAccount.Get();
  m_SuckDamageRec = d.SuckDamageRec;
  m_boQuavItemBoxOpened = d.boQuavItemBoxOpened;
  m_nHungerStatus = d.nHungerStatus;
  m_boAllowGuildReCall = d.boAllowGuildReCall;
  m_wGroupRcallTime = d.wGroupRcallTime;
  m_boAllowGroupReCall = d.boAllowGroupReCall;
  std::copy(std::begin(d.QuestUnitOpen), std::end(d.QuestUnitOpen), m_QuestUnitOpen);
  std::copy(std::begin(d.QuestUnit), std::end(d.QuestUnit), m_QuestUnit);
  std::copy(std::begin(d.QuestFlag), std::end(d.QuestFlag), m_QuestFlag);
  std::copy(std::begin(d.SysVar), std::end(d.SysVar), m_SysVal.begin());
  m_Vart->SetRecordVals(d.Uval, ext.BVal, ext.JVal);
  m_sAttrJson = ext.AttrJson;
  // A second copy of the text as it was loaded; a save writes m_sAttrJson, not this one.
  m_sAttrJsonLoaded = ext.AttrJson;
  m_sSDKID = d.sSdkid.Get();
  std::copy(std::begin(d.MoneyArr), std::end(d.MoneyArr), m_MoneyArr.begin());
  Bodyt().InitBody(ext.AllUseItems);
  Bagt().initBag(ext.BagItems);
  m_dLastLogOut = d.dLastLogOut;
  m_sHeroName = d.sHeroChrName.Get();
  m_sHeroUID = d.sHeroUid.Get();
  // Fields the player keeps only to give them back.
  btCanUse = d.btCanUse;
  btWRState = d.btWRState;
  FormatVer = d.FormatVer;
  m_sDearName = d.sDearName.Get();
  m_sStoragePwd = std::string(d.sStoragePwd.Bytes());
  m_boLockLogon = d.boLockLogon;
  m_btMarryCount = d.btMarryCount;
  m_sFeathure = std::string(d.sFeathure.Bytes());
  m_UpdateTick = d.UpdateTick;
  m_boIsHeroRcd = d.boIsHero;
  m_wCanUseUpgPoint = d.CanUseUpgPoint;
  m_nMaxUpgPointLevel = d.MaxUpgPointLevel;
  m_wUsedUpgPoint = d.UsedUpgPoint;
  // The table of member pointers fixes which field belongs to which index; the save uses the same
  // table, so reordering it changes the meaning of m_wUpgrade on both sides.
  for (int i = 0; i < 14; ++i) m_wUpgrade[i] = d.*kHumUpgrade[i];

  // Skills (kept as saved until the skill table takes them).
  m_MagicList.clear();
  // An entry for which At gives null is skipped, and the skills after it are still read.
  for (int i = 0; i < ext.MagicList.Count(); ++i)
    if (auto* m = ext.MagicList.At<TSaveUserMagicObj>(i))
      m_MagicList.push_back({m->wMagIdx, m->btLevel, m->btLevelUp, m->nTranPoint, m->btKey});
  // Storage: every real item, owned by this character.
  m_StorageItemList.clear();
  // Items pass through this local list first; those not moved on to m_StorageItemList are
  // destroyed with it when the method returns.
  std::vector<std::unique_ptr<TUserItem>> store;
  TakeItems(ext.StoreItems, store, m_sUserID);
  for (auto& it : store) {
    // Empty places have an index of zero or below and are not carried over.
    if (!it || it->_wIndex <= 0) continue;
    it->_Ownerid = m_sUserID;
    // An item that does not survive a log-off (property 6) is gone from
    // the storage as well, recorded when its definition asks for it.
    if (const TItem* std = StdItemOf(it->_wIndex); std && std->IsContainProp(kPropGoneAtLogOff)) {
      // Logged while the item still exists, since its make index and count are read from it. An
      // item whose index has no definition never gets here and stays in the storage.
      if (std->btRecordLog == 1) ItemLog(*this, kLogItemTimeout, *it, it->GetMakeIndex(), it->GetnOverLap(), 0, "上线消失");
      continue;
    }
    m_StorageItemList.push_back(std::move(it));
  }
  // A fresh object on each load, so no values of an earlier record remain when the extension has
  // none.
  FUpgradeObj = std::make_unique<TUpgradeObj>();
  if (ext.UpgradeObj) FUpgradeObj->Assign(*ext.UpgradeObj);
  m_HighGold = ext.HighGold;
  m_nSuckDamageLimit = ext.SuckDamageLimit;
  FDataVer = HumDataVersion(d, ext);
  // The spent make indexes by the registry's rule: this server's, each once.
  m_MakeIndexList.clear();
  {
    TUseMakeIndexSet kept;
    TUseMakeIndexMgr().InitMakeIndex(kept, ext.sMakeIndexList, g_DataConfig->nServerId);
    for (const TSaveMakeIndex& r : kept.m_UseMakeIndexList) m_MakeIndexList.emplace_back(r.MakeIndex, r.ServerID);
  }
  // Has to follow the copy of MoneyArr above. From here on m_nGold is the leading value, and the
  // save writes it back to cell g_GoldIndex - 1, so the index counts from one.
  m_nGold = GetMoneyList(g_GoldIndex);

  // The revival wait goes on across the logout.
  const TGameConfig* cfg = g_DataConfig.Get();
  // Zero means that no wait was running at the save.
  const std::uint32_t since = m_SysVal[kSysValRevival];
  if (cfg && cfg->boSaveRevival && since != 0) {
    const std::int64_t elapsed = (GetUnixTime() - static_cast<std::int64_t>(since)) * 1000;
    const Tick now = GetTickCount64();
    // Turns the saved Unix time back into a tick: a wait begun 90 seconds ago gives now - 90000.
    // The test above skips a start that is not in the past, and one older than the tick counter
    // itself, where the subtraction would go below zero.
    if (elapsed > 0 && static_cast<Tick>(elapsed) < now) m_dwRevivalTick = now - static_cast<Tick>(elapsed);
  }
  m_Vart->SetOwner(m_sUserID, m_sCharName);
  if (AType == 0) LoadVarList();
  OutDebugLogF(">>Login: 6-3 %s, AType:%d", m_sAccount.c_str(), AType);
}

// Returns true only when the whole record was built. After false, rcd may be partly filled and
// must not be stored. The call also changes the player: it updates the gold cell and the revival
// entry and raises FDataVer, and the storage list is empty for a moment while the text is written.
bool TPlayObject::MakeSaveRcd(THumDataInfo& rcd) {
  try {
    THumData& d = rcd.Data;
    d.btCanUse = btCanUse;
    d.btWRState = btWRState;
    d.FormatVer = FormatVer;
    d.sUserID.Set(m_sUserID);
    d.sChrName.Set(m_sCharName);
    d.sDearName.Set(m_sDearName);
    d.sAccount.Set(m_sAccount);
    d.sCurMap.Set(m_sMapName);
    d.wCurX = static_cast<std::uint16_t>(m_nCurrX);
    d.wCurY = static_cast<std::uint16_t>(m_nCurrY);
    d.btDir = m_btDirection;
    d.btHair = m_btHair;
    d.btSex = m_btGender;
    d.btJob = m_btJob;
    d.btHairColor = m_btHairColor;
    // Copied whole first, then HP and MP are overwritten below; the other order would undo them.
    d.Abil = uAbil->m_Abil;
    // Hit and magic points are the live ones: a login takes them back as
    // they are (a character saved dead comes back at its home point).
    d.Abil.HP = uAbil->GetHP();
    d.Abil.MP = uAbil->GetMP();
    for (int i = 0; i < 50; ++i) d.wStatusTimeArr[i] = SecondsOfMs(m_wStatusTimeArr[static_cast<std::size_t>(i)]);
    d.sHomeMap.Set(m_sHomeMap);
    d.wHomeX = static_cast<std::uint16_t>(m_nHomeX);
    d.wHomeY = static_cast<std::uint16_t>(m_nHomeY);
    d.BonusAbil = m_BonusAbil;
    d.nBonusPoint = m_nBonusPoint;
    d.btReLevel = m_btReLevel;
    d.sMasterName.Set(m_sMasterName);
    d.btMaster = m_boMaster ? 1 : 0;
    d.sStoragePwd.SetBytes(m_sStoragePwd);
    // The gold entry follows the player's gold.
    StoreMoneyCell(m_MoneyArr[g_GoldIndex - 1], m_nGold);
    // Copied only after the gold cell has been brought up to date, otherwise the record would
    // carry the old amount.
    std::copy(m_MoneyArr.begin(), m_MoneyArr.end(), d.MoneyArr);
    d.nPayMentPoint = m_nPayMentPoint;
    d.nPKPoint = uAbil->m_nPkPoint;
    d.btAllowGroup = m_boAllowGroup ? 1 : 0;
    d.btF9 = m_btF9;
    d.btAttatckMode = m_btAttatckMode;
    d.btIncHealth = static_cast<std::uint8_t>(m_nIncHealth);
    d.btIncSpell = static_cast<std::uint8_t>(m_nIncSpell);
    d.btIncHealing = static_cast<std::uint8_t>(m_nIncHealing);
    d.btFightZoneDieCount = static_cast<std::uint8_t>(m_nFightZoneDieCount);
    d.btEE = m_btEE;
    d.btEF = m_btEF;
    d.boLockLogon = m_boLockLogon;
    d.nHungerStatus = m_nHungerStatus;
    d.boAllowGuildReCall = m_boAllowGuildReCall;
    d.wGroupRcallTime = m_wGroupRcallTime;
    // This field carries m_UpdateTime in both directions, as in GetHumData.
    d.dBodyLuck = m_UpdateTime;
    d.boAllowGroupReCall = m_boAllowGroupReCall;
    std::copy(std::begin(m_QuestUnitOpen), std::end(m_QuestUnitOpen), d.QuestUnitOpen);
    std::copy(std::begin(m_QuestUnit), std::end(m_QuestUnit), d.QuestUnit);
    std::copy(std::begin(m_QuestFlag), std::end(m_QuestFlag), d.QuestFlag);
    d.btMarryCount = m_btMarryCount;
    // Entry 87: the Unix time the running revival wait started from.
    m_SysVal[kSysValRevival] =
        m_dwRevivalTick == 0
            ? 0
            : static_cast<std::uint32_t>(GetUnixTime() -
                                         static_cast<std::int64_t>((GetTickCount64() - m_dwRevivalTick) / 1000));
    // Must come after the revival entry is set, so that it goes out with this save. A wait begun
    // 90,500 ms ago is stored as the present Unix time minus 90.
    std::copy(m_SysVal.begin(), m_SysVal.end(), d.SysVar);
    d.sFeathure.SetBytes(m_sFeathure);
    d.UpdateTick = m_UpdateTick;
    d.dLastLogOut = m_dLastLogOut;
    d.SuckDamageRec = m_SuckDamageRec;
    d.boQuavItemBoxOpened = m_boQuavItemBoxOpened;
    d.sSdkid.Set(m_sSDKID);
    d.boIsHero = m_boIsHeroRcd;
    d.sHeroChrName.Set(m_sHeroName);
    d.sHeroUid.Set(m_sHeroUID);
    d.CanUseUpgPoint = m_wCanUseUpgPoint;
    d.MaxUpgPointLevel = m_nMaxUpgPointLevel;
    d.UsedUpgPoint = m_wUsedUpgPoint;
    for (int i = 0; i < 14; ++i) d.*kHumUpgrade[i] = m_wUpgrade[i];

    THumanDBExtObj ext;
    ext.Initiailize();
    // Fills both the fixed record and the extension, the reverse of SetRecordVals at the load.
    m_Vart->GetRecordVals(d.Uval, ext.BVal, ext.JVal);
    ext.AttrJson = m_sAttrJson;
    for (const TSaveUserMagic& m : m_MagicList) {
      auto o = std::make_unique<TSaveUserMagicObj>();
      o->wMagIdx = m.wMagIdx;
      o->btLevel = m.btLevel;
      o->btLevelUp = m.btLevelUp;
      o->nTranPoint = m.nTranPoint;
      o->btKey = m.btKey;
      ext.MagicList.Add(std::move(o));
    }
    // Either side may be null; then the extension keeps what Initiailize gave it.
    if (FUpgradeObj && ext.UpgradeObj) ext.UpgradeObj->Assign(*FUpgradeObj);
    ext.HighGold = m_HighGold;
    ext.SuckDamageLimit = m_nSuckDamageLimit;
    for (const auto& [idx, server] : m_MakeIndexList) {
      auto o = std::make_unique<TSaveMakeIndexObj>();
      o->MakeIndex = idx;
      o->ServerID = server;
      ext.sMakeIndexList.Add(std::move(o));
    }
    // Raised once and written to both halves, so they carry the same number: a record loaded as 7
    // is saved as 8. If the save fails after this, the number stays raised and the next save skips
    // a value.
    ++FDataVer;
    d.DataVer = FDataVer;
    ext.Version = FDataVer;
    {
      Bagt().Makesave(ext.BagItems);
      Bodyt().MakeSave(ext.AllUseItems);
      // Declared after ext, so the items return to the player before ext and its lists are
      // destroyed. Without the loan ext would need copies, and without the return the player's
      // storage would be lost with it.
      TLentItems store(m_StorageItemList, ext.StoreItems);
      // Everything in ext must be set by now, as later changes would not reach the text. The
      // storage items have to be still on loan here, or they would be missing from it.
      d.AppendString = ext.asstring(true);
    }
    return true;
  } catch (const std::exception& e) {
    // The lent items are already back when control gets here, because unwinding has run the
    // destructor of TLentItems.
    OutErrorLog("[Exception] TPlayObject::MakeSaveRcd " + m_sUserID + " ", e);
  } catch (...) {
    OutErrorLog("[Exception] TPlayObject::MakeSaveRcd " + m_sUserID);
  }
  return false;
}

}  // namespace quarn
