// The character record: GetHumData then MakeSaveRcd gives the record back,
// with the data version one higher.
#include <utility>
#include <vector>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "items/bag/Bagt.h"
#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

std::unique_ptr<TUserItem> Item(int wIndex, std::uint64_t makeIndex, std::int8_t where) {
  auto it = std::make_unique<TUserItem>();
  it->_wIndex = wIndex;
  it->_MakeIndex = makeIndex;
  it->_Dura = 1000 + wIndex;
  it->DuraMax = 5000;
  it->btWhere = where;
  it->_nOverLap = 1;
  it->FsBindName = "bound";
  it->FsOwnerId = "UID-77";
  it->SetsMakeIndex(MakeIndexText(0, static_cast<std::int64_t>(makeIndex)));
  return it;
}

// The extension text of a character with a bag, worn items, storage,
// skills and make indexes at data version `version`.
std::string MakeExtension(std::int64_t version, int bagCount = 5) {
  THumanDBExtObj ext;
  ext.Initiailize();
  for (int i = 0; i < bagCount; ++i) ext.BagItems.Add(Item(100 + i, 5000 + i, -1));  // plain bag entries
  for (int i = 0; i < 3; ++i) ext.AllUseItems.Add(Item(200 + i, 6000 + i, static_cast<std::int8_t>(i)));
  ext.StoreItems.Add(Item(300, 7000, 0));
  auto mag = std::make_unique<TSaveUserMagicObj>();
  mag->wMagIdx = 12;
  mag->btLevel = 3;
  mag->nTranPoint = 77;
  mag->btKey = 'F';
  ext.MagicList.Add(std::move(mag));
  auto mk = std::make_unique<TSaveMakeIndexObj>();
  mk->MakeIndex = 99;
  mk->ServerID = 0;  // this server's
  ext.sMakeIndexList.Add(std::move(mk));
  ext.UpgradeObj->UpgradeMaxDC = 6;
  ext.HighGold = 11;
  ext.SuckDamageLimit = 22;
  ext.Version = version;
  ext.BVal[3] = 1LL << 40;
  ext.JVal[499] = -8;
  ext.AttrJson = "{\"a\":1}";
  return ext.asstring(true);
}

THumDataInfo MakeRecord(std::int64_t version) {
  THumDataInfo r;
  THumData& d = r.Data;
  d.FormatVer = 3;
  d.DataVer = version;
  d.sUserID.Set("UID-77");
  d.sChrName.Set("勇士");
  d.sDearName.Set("Dear");
  d.sAccount.Set("acct1");
  d.sCurMap.Set("3");
  d.wCurX = 330;
  d.wCurY = 331;
  d.btDir = 5;
  d.btHair = 2;
  d.btSex = 1;
  d.btJob = 2;
  d.btHairColor = 7;
  d.Abil.Level = 40;
  d.Abil.HP = 500;
  d.Abil.MaxHP = 600;
  d.Abil.MP = 50;
  d.Abil.MaxMP = 60;
  d.Abil.Exp = 12345;
  d.Abil.MaxExp = 99999;
  d.Abil.Weight = 20;
  d.Abil.MaxHandWeight = 40;
  d.wStatusTimeArr[3] = 25;
  d.wStatusTimeArr[49] = 65535;
  d.sHomeMap.Set("0");
  d.wHomeX = 289;
  d.wHomeY = 618;
  d.BonusAbil.DC = 3;
  d.nBonusPoint = 9;
  d.btReLevel = 2;
  d.sMasterName.Set("Teacher");
  d.btMaster = 1;
  d.sStoragePwd.SetBytes("pw123");
  d.MoneyArr[0] = 1000;
  d.MoneyArr[99] = ~0ULL;
  d.nPayMentPoint = 4;
  d.nPKPoint = 150;
  d.btAllowGroup = 1;
  d.btF9 = 9;
  d.btAttatckMode = 3;
  d.btIncHealth = 1;
  d.btIncSpell = 2;
  d.btIncHealing = 3;
  d.btFightZoneDieCount = 1;
  d.btEE = 4;
  d.btEF = 5;
  d.boLockLogon = true;
  d.nHungerStatus = 77;
  d.boAllowGuildReCall = true;
  d.wGroupRcallTime = 30;
  d.dBodyLuck = 1.5;
  d.boAllowGroupReCall = true;
  d.QuestUnitOpen[0] = 1;
  d.QuestUnit[127] = 2;
  d.QuestFlag[5] = 0x40;
  d.btMarryCount = 1;
  d.SysVar[0] = 65;
  d.SysVar[48] = 80;
  d.Uval[254] = -3;
  d.sFeathure.Set("feat");
  d.UpdateTick = 17;
  d.dLastLogOut = 45000.25;
  d.SuckDamageRec.nCount = 3;
  d.boQuavItemBoxOpened = true;
  d.sSdkid.Set("sdk");
  d.sHeroChrName.Set("Her");
  d.sHeroUid.Set("HUID");
  d.CanUseUpgPoint = 5;
  d.UpgradeMaxMAC = 8;
  d.UpgradePhan = 9;
  d.AppendString = MakeExtension(version);
  return r;
}

using PlayRecord = PlayerTest;

TEST_F(PlayRecord, SaveGivesBackTheLoadedRecordWithTheNextVersion) {
  THumDataInfo in = MakeRecord(41);
  in.Data.SysVar[kSysValRevival] = static_cast<std::uint32_t>(GetUnixTime() - 100);
  TPlayObject* p = MakePlayer();
  p->GetHumData(in, 1);
  EXPECT_EQ(p->m_sCharName, "勇士");
  EXPECT_EQ(p->m_nGold, 1000u);
  EXPECT_EQ(p->m_wStatusTimeArr[3], 25000);  // seconds stored, milliseconds held
  EXPECT_EQ(p->Bagt().Count(), 5);
  EXPECT_EQ(p->Bodyt().GetWeaponIndex(), 201);  // worn items went to their slots
  EXPECT_EQ(p->Bodyt().GetDressIndex(), 200);
  ASSERT_EQ(p->m_StorageItemList.size(), 1u);
  EXPECT_EQ(p->m_StorageItemList[0]->_Ownerid, "UID-77");
  EXPECT_EQ(p->m_formatId, "{\"UserID\":\"UID-77\"}");
  EXPECT_EQ(p->m_dwRevivalTick, GetTickCount64() - 100000);
  EXPECT_EQ(p->Vart().GetVar(1254, ""), -3);
  EXPECT_EQ(p->Vart().GetVar(2403, ""), 1LL << 40);
  EXPECT_EQ(p->Vart().GetVar(2999, ""), -8);
  EXPECT_EQ(p->GetQuestFalgStatus(42), 1);  // byte 5, second bit

  // Milliseconds that do not make a full second are not saved.
  p->m_wStatusTimeArr[3] = 25999;
  THumDataInfo out;
  ASSERT_TRUE(p->MakeSaveRcd(out));
  THumDataInfo want = MakeRecord(42);
  want.Data.SysVar[kSysValRevival] = in.Data.SysVar[kSysValRevival];
  EXPECT_EQ(out.Data.DataVer, 42);
  EXPECT_EQ(out.Data.SysVar[kSysValRevival], in.Data.SysVar[kSysValRevival]);
  EXPECT_EQ(out.Data.asstring(), want.Data.asstring());
  // The player keeps its items.
  ASSERT_EQ(p->Bagt().Count(), 5);
  ASSERT_TRUE(p->Bagt().BagItemList()[4]);
  EXPECT_EQ(p->Bagt().BagItemList()[4]->_MakeIndex, 5004u);
  // A second save counts on.
  THumDataInfo again;
  ASSERT_TRUE(p->MakeSaveRcd(again));
  EXPECT_EQ(again.Data.DataVer, 43);
}

// A stored item whose definition says it vanishes at log-off (property 6)
// is not taken back into the storage; the others are.
TEST_F(PlayRecord, StoredItemsThatVanishAtLogOffAreGoneAtLogin) {
  TItemMagange mgr;
  auto tables = std::make_unique<TItemTables>();
  for (auto [idx, article] : {std::pair{300, "6"}, std::pair{301, "2|6|9"}, std::pair{302, "16"}}) {
    auto d = std::make_unique<TItem>();
    d->nIdx = idx;
    d->Name = "item" + std::to_string(idx);
    d->Article = article;
    d->btRecordLog = 1;
    tables->m_ItemList.add(std::move(d));
  }
  mgr.Publish(std::move(tables));
  SetItemManager(&mgr);
  THumDataInfo in = MakeRecord(1);
  THumanDBExtObj ext;
  ext.Initiailize();
  for (int idx : {300, 301, 302}) ext.StoreItems.Add(Item(idx, 7000 + idx, 0));
  in.Data.AppendString = ext.asstring(true);
  TPlayObject* p = MakePlayer();
  p->GetHumData(in, 1);
  SetItemManager(nullptr);
  ASSERT_EQ(p->m_StorageItemList.size(), 1u);
  EXPECT_EQ(p->m_StorageItemList[0]->_wIndex, 302);
}

TEST_F(PlayRecord, NamesAreCutAtAWholeCharacterAndNoRevivalSavesZero) {
  TPlayObject* p = MakePlayer();
  p->GetHumData(MakeRecord(1), 1);
  std::string name;
  for (int i = 0; i < 30; ++i) name += "龙";  // 60 GBK bytes
  p->m_sCharName = name;
  p->m_dwRevivalTick = 0;
  THumDataInfo out;
  ASSERT_TRUE(p->MakeSaveRcd(out));
  EXPECT_EQ(out.Data.sChrName.Bytes().size(), 50u);
  EXPECT_EQ(out.Data.sChrName.Get(), name.substr(0, 25 * 3));
  EXPECT_EQ(out.Data.SysVar[kSysValRevival], 0u);
  // The long status time saturates at the record's room.
  EXPECT_EQ(out.Data.wStatusTimeArr[49], 65535);
}

// The spent make indexes come back as this server keeps them: another
// server's records are dropped at the login here, a repeated one is kept once.
TEST_F(PlayRecord, OnlyThisServersSpentMakeIndexesStayEachOnce) {
  struct ServerIdGuard {
    ServerIdGuard() { g_DataConfig.Modify([](TGameConfig& c) { c.nServerId = 3; }); }
    ~ServerIdGuard() { g_DataConfig.Modify([](TGameConfig& c) { c.nServerId = 0; }); }
  } server3;
  THumanDBExtObj ext;
  ext.Initiailize();
  for (auto [mi, server] : {std::pair{7, 3}, std::pair{8, 4}, std::pair{7, 3}, std::pair{9, 3}}) {
    auto o = std::make_unique<TSaveMakeIndexObj>();
    o->MakeIndex = static_cast<std::uint64_t>(mi);
    o->ServerID = server;
    ext.sMakeIndexList.Add(std::move(o));
  }
  THumDataInfo in = MakeRecord(1);
  in.Data.AppendString = ext.asstring(true);
  TPlayObject* p = MakePlayer();
  p->GetHumData(in, 1);
  THumDataInfo out;
  ASSERT_TRUE(p->MakeSaveRcd(out));
  THumanDBExtObj saved;
  saved.ReadString(out.Data.AppendString, true);
  std::vector<std::pair<std::uint64_t, std::int32_t>> got;
  for (int i = 0; i < saved.sMakeIndexList.Count(); ++i)
    if (auto* m = saved.sMakeIndexList.At<TSaveMakeIndexObj>(i)) got.emplace_back(m->MakeIndex, m->ServerID);
  EXPECT_EQ(got, (std::vector<std::pair<std::uint64_t, std::int32_t>>{{7, 3}, {9, 3}}));
}

TEST_F(PlayRecord, AnEmptyOrDamagedExtensionLeavesEmptyLists) {
  TPlayObject* p = MakePlayer();
  THumDataInfo in = MakeRecord(5);
  in.Data.AppendString = "NOTHEX";
  p->GetHumData(in, 1);
  EXPECT_EQ(p->Bagt().Count(), 0);
  THumDataInfo out;
  EXPECT_TRUE(p->MakeSaveRcd(out));
  // The damaged extension carried no version: the record's own goes on.
  EXPECT_EQ(out.Data.DataVer, in.Data.DataVer + 1);
}


// The saved hit and magic points are the live ones, whatever the base
// record held at login: a struck player keeps its wounds, a dead one is
// saved at 0 (its next login takes it home). The maxima stay the record's.
TEST_F(PlayRecord, TheSaveCarriesTheLiveHitAndMagicPoints) {
  struct Case {
    std::int64_t hp, mp;
  };
  for (const Case& c : {Case{123, 7}, Case{0, 0}, Case{600, 60}}) {
    SCOPED_TRACE(c.hp);
    TPlayObject* p = MakePlayer();
    p->GetHumData(MakeRecord(1), 1);
    p->Abil().SetHp(c.hp);
    p->Abil().SetMp(c.mp);
    THumDataInfo out;
    ASSERT_TRUE(p->MakeSaveRcd(out));
    EXPECT_EQ(out.Data.Abil.HP, c.hp);
    EXPECT_EQ(out.Data.Abil.MP, c.mp);
    EXPECT_EQ(out.Data.Abil.MaxHP, 600);
    EXPECT_EQ(out.Data.Abil.MaxMP, 60);
    // What is saved comes back at the next login.
    TPlayObject* back = MakePlayer();
    back->GetHumData(out, 1);
    EXPECT_EQ(back->Abil().GetHP(), c.hp);
    EXPECT_EQ(back->Abil().GetMP(), c.mp);
  }
}

// An item's extended abilities (a mailed item gets them on taking) travel
// in the item's own record: the character record the database server keeps
// brings them back after a restart, without the worker's copy of them.
TEST_F(PlayRecord, AnItemsExtendedAbilitiesComeBackWithTheCharacterRecord) {
  TPlayObject* p = MakePlayer();
  p->GetHumData(MakeRecord(1), 1);
  TUserItem* item = p->Bagt().BagItemList()[2].get();
  ASSERT_NE(item, nullptr);
  g_ItemExAbil().ChangeTitle(*item, "Fire", 0);
  g_ItemExAbil().ChangeAttr(*item, 3, 1, 25, 0);
  g_ItemExAbil().AddCustomItemName(*item, item->GetwIndex(), "Ember");
  const std::string text = g_ItemExAbil().ExAbilToStr(*item);
  ASSERT_NE(text, "");
  THumDataInfo out;
  ASSERT_TRUE(p->MakeSaveRcd(out));
  // The bytes the database server stores and sends back at the next login.
  THumDataInfo stored;
  ASSERT_TRUE(stored.Data.fromstring(out.Data.asstring()));
  TPlayObject* back = MakePlayer();
  back->GetHumData(stored, 1);
  TUserItem* again = nullptr;
  for (const auto& it : back->Bagt().BagItemList())
    if (it && it->_MakeIndex == item->_MakeIndex) again = it.get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(g_ItemExAbil().ExAbilToStr(*again), text);
  EXPECT_EQ(g_ItemExAbil().GetCustomItemName(*again, again->GetwIndex()), "Ember");
}

}  // namespace
}  // namespace quarn::test
