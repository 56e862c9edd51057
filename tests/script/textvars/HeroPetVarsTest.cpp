// The hero forms ("<$H.NAME>") and the pet forms ("<$PETn.NAME>") with a
// real player object as hero (type 1) and real pets in a real pet manager.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/GameMsgObjs.h"
#include "script/textvars/TextVarKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

class HeroPetVars : public TextVarTest {
 protected:
  void SetUp() override {
    TextVarTest::SetUp();
    SetHeroVarText(&HeroFormVariableText);
    SetPetVarText(&PetFormVariableText);
    hero = MakePlayer("Sidekick");
    hero->m_nType = 1;
    hero->m_PEnvir = map.get();
    hero->FUpgradeObj = std::make_unique<TUpgradeObj>();
    p->m_HeroObject = hero;
  }
  void TearDown() override {
    p->m_Pets.reset();
    SetHeroVarText(nullptr);
    SetPetVarText(nullptr);
    TextVarTest::TearDown();
  }
  int ErrorLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : log.Lines())
      if (l.channel == TLogChannel::Error && l.text.find(fragment) != std::string::npos) ++n;
    return n;
  }
  void Stars(int slot, int stars) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(100);
    it->SetMakeIndex(7);
    it->SetsMakeIndex("0_7");
    it->SetAddValue(kAddStars, stars);
    hero->Bodyt().Getpm_AllUseItems()[slot] = std::move(it);
  }
  // A pet of kind 999 in the player's manager, its abilities as given.
  TPetObject* NewPet() {
    if (!p->m_Pets) p->m_Pets = std::make_unique<TPetManager>(*p);
    auto* mgr = dynamic_cast<TPetManager*>(p->m_Pets.get());
    TMonInfo mon;
    mon.Idx = 1;
    mon.sName = "Pup";
    mon.wRace = 999;
    mon.nHP = 100;
    EXPECT_TRUE(mgr->CreatePet(&mon, 7, "", 2, 0));
    return mgr->GetPet(mgr->GetPetCount() - 1);
  }

  TPlayObject* hero = nullptr;
};

TEST_F(HeroPetVars, HeroRowsShowTheHeroNotThePlayer) {
  p->Abil().m_Abil.Level = 40;
  hero->Abil().m_Abil.Level = 12;
  hero->Abil().m_Abil.Exp = 500;
  hero->Abil().m_WAbil.Exp = 9;
  hero->Abil().m_WAbil.HP = 77;
  hero->m_nKillMonDropRate = 2;
  hero->Abil().m_nMonDropRate = 50;
  hero->m_nSuckDamageLimit = 8;
  hero->m_SuckDamageRec.nCount = 1;
  hero->m_LastBoxData.nCanCount = 3;
  g_DataConfig.Modify([](TGameConfig& c) { c.dwRevivalTime = 2500; });
  EXPECT_EQ(Resolve("<$H.USERNAME>/<$USERNAME>"), "Sidekick/Tester");
  EXPECT_EQ(Resolve("<$H.LEVEL>|<$h.level>|<$LEVEL>"), "12|12|40");
  EXPECT_EQ(Resolve("<$H.EXP>|<$H.HP>|<$H.MAP>|<$H.MAPTITLE>|<$H.MAPTIME>"), "500|77|V0|Village|0");
  EXPECT_EQ(Resolve("<$H.KILLMONBURSTRATE>|<$H.SUCKDAMAGEPER>|<$H.BOXCANREOPENCOUNT>"), "0.025|12|2");
  EXPECT_EQ(Resolve("<$H.REVIVALTIME>|<$H.NPCNAME>"), "2|Grocer");
  // The group rows: a hero has no group of its own.
  EXPECT_EQ(Resolve("[<$H.GROUPMEMBERCOUNT>][<$H.TEAM0>]"), "[0][]");
  // Rows that replace the whole text or keep their tag.
  EXPECT_EQ(Resolve("page <$H.GUILDNAME>"), "无");
  EXPECT_EQ(Resolve("page <$H.USEITEMNAME>"), "无");
  EXPECT_EQ(Resolve("page <$H.BAGITEMSTIDX>"), "-1");
  EXPECT_EQ(Resolve("<$H.GUILDBUILDPOINT>|<$H.DARTCARHP>"), "<$H.GUILDBUILDPOINT>|<$H.DARTCARHP>");
  EXPECT_EQ(ScriptLines("Error"), 0);
}

// Each case on a fresh master whose hero (type 1) gets the fixture; the
// master keeps its defaults, so a value shown comes from the hero.
class HeroRows : public HeroPetVars {
 protected:
  void HeroCheck(const std::vector<RowCase>& cases) {
    int n = 0;
    for (const RowCase& c : cases) {
      TPlayObject* master = MakePlayer("M" + std::to_string(n));
      TPlayObject* h = MakePlayer("H" + std::to_string(n++));
      h->m_nType = 1;
      master->m_PEnvir = h->m_PEnvir = map.get();
      h->FUpgradeObj = std::make_unique<TUpgradeObj>();
      h->FRedPointObj = std::make_unique<TRedPointObj>();
      master->m_HeroObject = h;
      if (c.setup) c.setup(*h);
      const std::string text = std::string("«") + c.tag + "»";
      const std::string got = Resolve(text, master);
      switch (c.form) {
        case Form::Splice: EXPECT_EQ(got, "«" + c.want + "»") << c.tag; break;
        case Form::Whole: EXPECT_EQ(got, c.want) << c.tag << " (whole text)"; break;
        case Form::Stays: EXPECT_EQ(got, text) << c.tag << " (tag stays)"; break;
      }
    }
    EXPECT_EQ(ScriptLines("Error"), 0);
  }
};

TEST_F(HeroRows, IdentityTimePositionScriptAndSocial) {
  HeroCheck({
      {"<$H.USERNAME>", [](TPlayObject& p) { p.m_sCharName = "小明"; }, "小明"},
      {"<$H.USERID>", [](TPlayObject& p) { p.m_sUserID = "U9"; }, "U9"},
      {"<$H.USERACCOUNT>", [](TPlayObject& p) { p.m_sAccount = "acc"; }, "acc"},
      {"<$H.USERNEWNAME>", [](TPlayObject& p) { p.m_sNewCharName = "New"; }, "New"},
      {"<$H.IPADDR>", [](TPlayObject& p) { p.m_sIPaddr = "1.2.3.4"; }, "1.2.3.4"},
      {"<$H.CLIENTFLAG>", [](TPlayObject& p) { p.m_btClientType = 2; }, "2"},
      {"<$H.SCREENWIDTH>", [](TPlayObject& p) { p.m_ScreenWidth = 1024; }, "1024"},
      {"<$H.DEVICECODE>", [](TPlayObject& p) { p.m_SysVal[44] = 4000000000u; }, "4000000000"},
      {"<$H.LOGINSTATE>", [](TPlayObject& p) { p.m_LoginState = 3; }, "3"},
      {"<$H.QUAVITEMBOXOPENED>", [](TPlayObject& p) { p.m_boQuavItemBoxOpened = true; }, "1"},
      {"<$H.REWECHATNAME>", [](TPlayObject& p) { p.m_sNickName = "nick"; }, "nick"},
      {"<$H.LOGINTIME>", [](TPlayObject& p) { p.m_dLogonTime = kNowUnix + 125; }, "2024-03-02 04:02:05"},
      {"<$H.LOGINLONG>", [](TPlayObject& p) { p.m_dwLogonTick = GetTickCount64() - 125'000; }, "2分钟"},
      {"<$H.OFFLINESECS>",
       [](TPlayObject& p) {
         p.m_dLogonTime = kNowUnix;
         p.m_UpdateTime = UnixToLocalDateTime(kNowUnix - 7265);
       },
       "7265"},
      {"<$H.X>", [](TPlayObject& p) { p.m_nCurrX = 17; }, "17"},
      {"<$H.Y>", [](TPlayObject& p) { p.m_nCurrY = 18; }, "18"},
      {"<$H.DIR>", [](TPlayObject& p) { p.m_btDirection = 6; }, "6"},
      {"<$H.MAP>", nullptr, "V0"},
      {"<$H.MAPTITLE>", nullptr, "Village"},
      {"<$H.MAPTIME>", nullptr, "0"},
      {"<$H.OLDMAP>", [](TPlayObject& p) { p.SetOldMap("Old"); }, "Old"},
      {"<$H.TOPOINTX>", [](TPlayObject& p) { p.m_nToPointX = 9; }, "9"},
      {"<$H.PARAM1>", [](TPlayObject& p) { p.m_sCustParam[0] = "p1"; }, "p1"},
      {"<$H.PARAM4>", [](TPlayObject& p) { p.m_sCustParam[3] = "p4"; }, "p4"},
      {"<$H.RANDOMNO>", [](TPlayObject& p) { p.m_nRandomNo = -7; }, "-7"},
      {"<$H.CURRTASKID>", [](TPlayObject& p) { p.m_CurrTaskID = 12; }, "12"},
      {"<$H.MAGICPAGE>", [](TPlayObject& p) { p.m_PageIndex = 2; }, "2"},
      {"<$H.STALLNAME>", [](TPlayObject& p) { p.m_sStallName = "摊位"; }, "摊位"},
      {"<$H.STALLNAME>", [](TPlayObject& p) { p.m_sStallName = "<$USERNAME>"; }, "＜$USERNAME＞"},
      {"<$H.REDPOINT_PAIMAI>", nullptr, "0"},
      {"<$H.GOLDCOUNT>", [](TPlayObject& p) { p.m_nGold = 1000; }, "1000"},
      {"<$H.GAMEGOLD>", [](TPlayObject& p) { p.SetMoneyList(2, 88); }, "88"},
      {"<$H.CREDITPOINT>", [](TPlayObject& p) { p.SetMoneyList(15, 9); }, "9"},
      {"<$H.OLDMONEY>", [](TPlayObject& p) { p.m_OldMoney = 3; }, "3"},
      {"<$H.DEARNAME>", [](TPlayObject& p) { p.m_sDearName = "Dear"; }, "Dear"},
      {"<$H.GUILDNAME>", nullptr, "无", Form::Whole},
      {"<$H.GUILDNAMENOTICE>", nullptr, "无", Form::Whole},
      {"<$H.RANKNAME>", [](TPlayObject& p) { p.m_sGuildRankName = "掌门"; }, "掌门"},
      {"<$H.GUILDFLOURISHPOINT>", nullptr, "", Form::Stays},
      {"<$H.GROUPMEMBERCOUNT>", nullptr, "0"},
      {"<$H.TEAM0>", nullptr, ""},
  });
}

TEST_F(HeroRows, AbilitiesRatesUpgradesCombatAndItems) {
  HeroCheck({
      {"<$H.LEVEL>", [](TPlayObject& p) { p.Abil().SetLevel(42); }, "42"},
      {"<$H.HP>", [](TPlayObject& p) { p.Abil().m_WAbil.HP = 90; }, "90"},
      {"<$H.MAXSC>", [](TPlayObject& p) { p.Abil().m_WAbil.SC2 = 10; }, "10"},
      {"<$H.EXP>",
       [](TPlayObject& p) {
         p.Abil().m_Abil.Exp = 123456789012;
         p.Abil().m_WAbil.Exp = 1;
       },
       "123456789012"},
      {"<$H.MAXHW>", [](TPlayObject& p) { p.Abil().m_WAbil.MaxHandWeight = 16; }, "16"},
      {"<$H.RELEVEL>", [](TPlayObject& p) { p.m_btReLevel = 2; }, "2"},
      {"<$H.VALUE11>", [](TPlayObject& p) { p.Abil().m_nBjPowerPoint = 23; }, "23"},
      {"<$H.KILLMONEXPRATE>", [](TPlayObject& p) { p.m_nKillMonExpRate = 150; }, "1.5"},
      {"<$H.KILLMONEXPRATE>", [](TPlayObject& p) { p.m_nKillMonExpRate = 100; }, "1"},
      {"<$H.KILLMONBURSTRATE>",
       [](TPlayObject& p) {
         p.m_nKillMonDropRate = 2;
         p.Abil().m_nMonDropRate = 50;
       },
       "0.025"},
      {"<$H.SUCKDAMAGEPER>",
       [](TPlayObject& p) {
         p.m_SuckDamageRec.nCount = 1;
         p.m_nSuckDamageLimit = 8;
       },
       "12"},
      {"<$H.SUCKDAMAGEPER>", [](TPlayObject& p) { p.m_SuckDamageRec.nCount = 1; }, "0"},
      {"<$H.PKPOWER>", [](TPlayObject& p) { p.m_nNpcdamage = 5'000'000'000; }, "5000000000"},
      {"<$H.USEDUPGPOINT>", [](TPlayObject& p) { p.FUpgradeObj->UsedUpgPoint = 4; }, "4"},
      {"<$H.UPGRADEATOM7>", [](TPlayObject& p) { p.FUpgradeObj->UpgradePhan = 5; }, "5"},
      {"<$H.KILLMONNAME>", [](TPlayObject& p) { p.m_sKillMonName = "Deer12"; }, "Deer"},
      {"<$H.KILLMONNAMEEX>", [](TPlayObject& p) { p.m_sKillMonName = "Deer12"; }, "Deer12"},
      {"<$H.MONKILLER>", [](TPlayObject& p) { p.m_sByKillName = "K"; }, "K"},
      {"<$H.SLAVECOUNT>", nullptr, "0"},
      {"<$H.DARTCARHP>", nullptr, "", Form::Stays},
      {"<$H.DARTCARMAXHP>", nullptr, "", Form::Stays},
      {"<$H.BOXCANREOPENCOUNT>", [](TPlayObject& p) { p.m_LastBoxData.nCanCount = 0; }, "0"},
      {"<$H.BOXCANREOPENCOUNT>", [](TPlayObject& p) { p.m_LastBoxData.nCanCount = 1; }, "0"},
      {"<$H.BOXCANREOPENCOUNT>", [](TPlayObject& p) { p.m_LastBoxData.nCanCount = 3; }, "2"},
      {"<$H.USEITEMNAME>", nullptr, "无", Form::Whole},
      {"<$H.USEITEMMAKEINDEX>", nullptr, "-1", Form::Whole},
      {"<$H.BAGITEMSTIDX>", nullptr, "-1", Form::Whole},
      {"<$H.TAKEITEMNAME>", [](TPlayObject& p) { p.m_TakeItemName = "Ring"; }, "Ring"},
      {"<$H.CURRTEMNAME>", [](TPlayObject& p) { p.m_sPickDropItemName = "Drop"; }, "Drop"},
      {"<$H.USERWEAPON>", nullptr, "无"},
      {"<$H.WEAPONLUCKY>", nullptr, "0"},
      {"<$H.DRESS>", nullptr, ""},
      {"<$H.GODBLESSITEM3ID>", nullptr, ""},
      {"<$H.LINKITEM.COUNT>", nullptr, "0"},
      {"<$H.STARCOUNTALL>", nullptr, "0"},
  });
}

TEST_F(HeroRows, ServerWideRows) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.dwRevivalTime = 2500;
    c.nGuildWarPrice = 30000;
  });
  HeroCheck({
      {"<$H.REVIVALTIME>", nullptr, "2"},
      {"<$H.NPCNAME>", nullptr, "Grocer"},
      {"<$H.GUILDWARFEE>", nullptr, "30000"},
      {"<$H.UTCNOW8>", nullptr, std::to_string(kNowUnix)},
  });
  EXPECT_EQ(Resolve("<$H.REQUESTCASTLEWARDAY>"), Resolve("<$H.REQUESTCASTLEWARITEM>"));
  EXPECT_EQ(Resolve("<$H.CMD_DATE>"), Resolve("<$CMD_DATE>"));
  EXPECT_EQ(Resolve("<$H.OWNERGUILD>"), Resolve("<$OWNERGUILD>"));
  EXPECT_EQ(ScriptLines("Error"), 0);
}

// Every name of the table on the hero path: the hero's own selection of
// codes resolves silently, every other code writes one line. "$NPCOpe"
// (681) is written with lower-case letters in the game's table and is
// never found: silent.
TEST_F(HeroRows, EveryNameOfTheTableOnTheHeroPath) {
  constexpr int kNpcOpeCode = 681;
  EXPECT_EQ(Resolve("<$H.NPCOPE>"), "<$H.NPCOPE>");
  EXPECT_EQ(ScriptLines("Error"), 0);
  auto heroCode = [](int code) {
    const std::pair<int, int> ranges[] = {{24, 24},   {36, 38},   {47, 149},  {156, 335}, {337, 347},
                                          {349, 349}, {365, 368}, {411, 412}, {415, 415}, {474, 475},
                                          {660, 680}, {682, 705}, {714, 729}, {741, 742}};
    for (auto [a, b] : ranges)
      if (code >= a && code <= b) return true;
    return false;
  };
  hero->FRedPointObj = std::make_unique<TRedPointObj>();
  const TVariablesList* vars = g_VariablesList.load();
  ASSERT_NE(vars, nullptr);
  int logged = 0, expected = 0;
  for (std::size_t i = 0; i < vars->Names().size(); ++i) {
    const std::string& name = vars->Names()[i];
    if (name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;  // never reached
    const int code = vars->Codes()[i];
    if (code == kNpcOpeCode) continue;  // never found on the hero path (above)
    const int before = ScriptLines("Normnpc.GetVariableText Error " + name + " ");
    Resolve("<$H." + name.substr(1) + ">");
    const int lines = ScriptLines("Normnpc.GetVariableText Error " + name + " ") - before;
    EXPECT_EQ(lines, heroCode(code) ? 0 : 1) << name << " " << code;
    logged += lines;
    expected += heroCode(code) ? 0 : 1;
  }
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(ErrorLines("E:"), 0);
}

TEST_F(HeroPetVars, CodesWithoutAHeroRowAndEmptyRows) {
  // A name with a code but no hero row: one line with the short name.
  EXPECT_EQ(Resolve("<$H.SERVERNAME>"), "<$H.SERVERNAME>");
  EXPECT_EQ(ScriptLines("Normnpc.GetVariableText Error $SERVERNAME 不在常量列表内"), 1);
  // Empty rows and unknown names: silent, tag stays.
  EXPECT_EQ(Resolve("<$H.HUNGER><$H.IPLOCAL><$H.NOSUCHTHING><$H.>"), "<$H.HUNGER><$H.IPLOCAL><$H.NOSUCHTHING><$H.>");
  // The one name with lower-case letters is never found on an upper-cased name.
  EXPECT_EQ(Resolve("<$H.NPCOpe>"), "<$H.NPCOpe>");
  EXPECT_EQ(ScriptLines("Error"), 1);
  // Slots 60 and 61 have no ID tag on the hero path.
  EXPECT_EQ(Resolve("<$H.SPEQUIPID>"), "<$H.SPEQUIPID>");
  EXPECT_EQ(ScriptLines("Error $SPEQUIPID "), 1);
}

TEST_F(HeroPetVars, OneTagTwiceIsReplacedByTheRescan) {
  hero->Abil().m_Abil.Level = 3;
  EXPECT_EQ(Resolve("<$H.LEVEL>-<$H.LEVEL>"), "3-3");
}

TEST_F(HeroPetVars, StarCountForm) {
  Stars(5, 4);
  Stars(32, 1);
  EXPECT_EQ(Resolve("<$H.STARCOUNT5>|<$H.STARCOUNT151>|<$H.STARCOUNTALL>"), "4|0|5");
  // Written forms that are not the plain decimal number stay.
  for (const char* tag : {"<$H.STARCOUNT05>", "<$H.STARCOUNTA>", "<$H.STARCOUNT+5>", "<$H.STARCOUNT1234>"}) {
    EXPECT_EQ(Resolve(tag), tag);
  }
  // "-1" is the plain form of its number: a slot outside the body, 0.
  EXPECT_EQ(Resolve("<$H.STARCOUNT-1>"), "0");
  const std::string big = "<$H.STARCOUNT" + std::string(64 * 1024, '9') + ">";
  EXPECT_EQ(Resolve(big), big);
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, MissingObjectsTakeTheCaughtPath) {
  hero->m_PEnvir = nullptr;
  EXPECT_EQ(Resolve("a <$H.MAP> b"), "a <$H.MAP> b");
  EXPECT_EQ(ErrorLines("Normnpc.GetVariableText Error $MAP E:"), 1);
  hero->FUpgradeObj.reset();
  EXPECT_EQ(Resolve("<$H.USEDUPGPOINT>"), "<$H.USEDUPGPOINT>");
  EXPECT_EQ(Resolve("<$H.REDPOINT_PAIMAI>"), "<$H.REDPOINT_PAIMAI>");
  EXPECT_EQ(ErrorLines("E:"), 3);
}

TEST_F(HeroPetVars, WithoutAHeroTheTagGoes) {
  p->m_HeroObject = nullptr;
  EXPECT_EQ(Resolve("[<$H.LEVEL>]"), "[]");
  EXPECT_EQ(Resolve("[<$H.SERVERNAME>]"), "[]");
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, KfTimeExShowsHourMinuteSecond) {
  g_DataConfig.Modify(
      [](TGameConfig& c) { c.Runtime().dtServiceTime1.store(45353.0 + (8 * 3600 + 5 * 60 + 30) / 86400.0); });
  EXPECT_EQ(Resolve("<$H.KFTIMEEX>"), Resolve("<$KFTIMEEX>"));
  EXPECT_EQ(Resolve("<$H.KFTIMEEX>"), "08:05:30");
}

TEST_F(HeroPetVars, PetCasesByIndexCharacter) {
  TPetObject* pet = NewPet();
  ASSERT_NE(pet, nullptr);
  MyAbil& a = pet->Abil();
  a.m_Abil.Level = 7;
  a.m_Abil.Exp = 321;
  a.m_WAbil.Exp = 1;
  a.m_WAbil.HP = 1;
  a.m_WAbil.MaxHP = 3;
  pet->m_nState = TPetObject::kSummoned;
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 3; });
  p->m_nCurPetIdx = 0;
  EXPECT_EQ(Resolve("<$PET0.LEVEL>|<$petx.level>|<$PET0.EXP>|<$PET0.RELEVEL>"), "7|7|321|2");
  EXPECT_EQ(Resolve("<$PET0.HPRATE>|<$PET0.PETSTATE>|[<$PET0.PETEQUIP>]"), "33|1|[]");
  a.m_WAbil.MaxHP = 8;
  EXPECT_EQ(Resolve("<$PET0.HPRATE>"), "12");  // 12.5: halves to even
  a.m_WAbil.MaxHP = 0;
  EXPECT_EQ(Resolve("<$PET0.HPRATE>"), "0");
  // An ability by id replaces the whole tag.
  EXPECT_EQ(Resolve("<$PET0.ATTR[1]>"), std::to_string(a.GetAbilValue(1)));
  // The id is the text between the brackets: without the closing one there
  // is none (-1), not the digits up to the tag's end.
  a.m_WAbil.MaxHP = 8;  // ability 1
  EXPECT_EQ(Resolve("<$PET0.ATTR[1]>|<$PET0.ATTR[1>"), "8|" + std::to_string(a.GetAbilValue(-1)));
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, PetFormsThatStay) {
  NewPet();
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 3; });
  // A fixed name without a pet case: one line with the short name.
  EXPECT_EQ(Resolve("<$PET0.SERVERNAME>"), "<$PET0.SERVERNAME>");
  EXPECT_EQ(ScriptLines("TNormNpc.GetPetsVariableText Error $SERVERNAME 不在常量列表内"), 1);
  // A cross-server name sharing a pet code: the case's own tag is not
  // there, so the tag stays, silently.
  EXPECT_EQ(Resolve("<$PET0.KUAFUSERVERNAME1>"), "<$PET0.KUAFUSERVERNAME1>");
  // Two index digits, an empty slot, no index or dot: stays, silent.
  for (const char* tag : {"<$PET10.LEVEL>", "<$PET2.LEVEL>", "<$PET>", "<$PET0>", "<$PET0LEVEL>", "<$PET0.NPCOpe>"})
    EXPECT_EQ(Resolve(tag), tag);
  EXPECT_EQ(ScriptLines("Error"), 1);
  // A long field name is only looked up.
  const std::string big = "<$PET0." + std::string(64 * 1024, 'Z') + ">";
  EXPECT_EQ(Resolve(big), big);
}

TEST_F(HeroPetVars, PetThatFailsIsNotAPetOrIsDead) {
  TPetObject* pet = NewPet();
  ASSERT_NE(pet, nullptr);
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 3; });
  // A row that fails: one error line, the text as it was.
  auto abil = std::move(pet->uAbil);
  EXPECT_EQ(Resolve("a <$PET0.LEVEL> b"), "a <$PET0.LEVEL> b");
  EXPECT_EQ(ErrorLines("[Exception] TNormNpc.GetPetsVariableText Error "), 1);
  pet->uAbil = std::move(abil);
  // An object in the slot that is not a pet: the tag stays, silently.
  const auto type = pet->m_nType;
  pet->m_nType = 0;
  EXPECT_EQ(Resolve("<$PET0.LEVEL>"), "<$PET0.LEVEL>");
  pet->m_nType = type;
  // A dead pet is still the owner's pet (it can be revived): it shows.
  pet->m_nState = TPetObject::kDead;
  EXPECT_EQ(Resolve("<$PET0.PETSTATE>|<$PET0.LEVEL>"), "2|7");
  EXPECT_EQ(ScriptLines("Error"), 0);
}

}  // namespace
}  // namespace quarn::test
