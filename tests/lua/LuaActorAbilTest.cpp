// The ability, level, money, looks, name, title and attribute-list host
// functions on a real player with its body, money, titles and ability
// passes: timed slots and their expiry at the player's run, the bonus
// dictionary, custom values, script-added item attributes, level and
// experience changes, rebirth, currencies, bonus points, effects, colour
// masks, the GM level, the rename codes and labels, rank titles, titles
// and attribute lists.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/words/WordDict.h"
#include "items/exabil/ItemExAbil.h"
#include "lua/LuaItemKit.h"
#include "player/PlayMoves.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchParts.h"
#include "social/titles/TitleMgr.h"
#include "world/abil/AbilSources.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"

namespace quarn::test {
namespace {

// Definitions of these tests.
constexpr int kAbilTitleA = 1271, kAbilTitleB = 1272, kAbilMaskHelm = 1273, kAbilBindCoin = 1274,
              kAbilPlainHelm = 1275;
constexpr std::int32_t kAbilNow = 1'800'000'000;

// Level n needs n * 100 experience (levels 1 to 20).
class LuaAbilLevels final : public IAbilLevelTable {
 public:
  LuaAbilLevels() {
    for (int lv = 1; lv <= 20; ++lv) {
      rows[lv].nLevel = lv;
      rows[lv].nExp = std::int64_t{lv} * 100;
    }
    SetAbilLevelTable(this);
  }
  ~LuaAbilLevels() override { SetAbilLevelTable(nullptr); }
  const TAbilLevelRow* FindLevel(std::int32_t n) const override {
    auto it = rows.find(n);
    return it == rows.end() ? nullptr : &it->second;
  }
  std::map<int, TAbilLevelRow> rows;
};

class LuaActorAbilTest : public LuaItemTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    LuaItemTest::ExtraDefs(def);
    TItem& a = def(kAbilTitleA, "TitleA", 70, 0);
    a.Shape = 3;
    a.NeedLevel = 12;
    def(kAbilTitleB, "TitleB", 70, 0).DuraMax = 2;
    def(kAbilMaskHelm, "MaskHelm", 15, 0).bColorMask = true;
    def(kAbilBindCoin, "BindCoin", 41, 0).Reserved = 3;
    def(kAbilPlainHelm, "PlainHelm", 15, 0);
  }
  void SetUp() override {
    LuaItemTest::SetUp();
    clock.SetUnixMs(std::int64_t{kAbilNow} * 1000);
    p = Hero("Ann");
    SetScriptActLog(TScriptActLog{[this](TPlayObject& who, std::int32_t act, const std::vector<std::int64_t>& nums,
                                         const std::string& text) {
      acts.push_back(who.m_sCharName + "|" + std::to_string(act) + "|" + std::to_string(nums.at(2)) + "|" + text);
    }});
  }
  void TearDown() override {
    SetScriptActLog({});
    SetScriptNameQuery(nullptr);
    SetScriptRename(nullptr);
    LuaItemTest::TearDown();
  }
  // A line on any channel.
  bool LogHas(const std::string& fragment) const {
    for (const auto& l : env.log.Lines())
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  LuaAbilLevels levels;
  TPlayObject* p = nullptr;
  std::vector<std::string> acts;
};

// ---- timed abilities and custom values ------------------------------------------

TEST_F(LuaActorAbilTest, TimedSlotsStoreReplaceIgnoreOutsideAndSaturate) {
  EXPECT_EQ(Call("changehumability(P, 1, 30, 0)"), "0:");
  EXPECT_EQ(p->m_wStatusArrValue2[0], 30);
  EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[0], kAbilNow);
  EXPECT_TRUE(p->m_boRecal);
  EXPECT_EQ(Call("gethumability(P, 1)"), "1:30");
  // A later call replaces value and expiry; a negative amount is kept.
  Call("changehumability(P, 1, -7, 60)");
  EXPECT_EQ(Call("gethumability(P, 1)"), "1:-7");
  EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[0], kAbilNow + 60);
  // Slots outside 1 to 22 change nothing and give nothing.
  const auto before = p->m_wStatusArrValue2;
  Call("changehumability(P, 0, 5, 10)");
  Call("changehumability(P, 23, 5, 10)");
  EXPECT_EQ(p->m_wStatusArrValue2, before);
  EXPECT_EQ(Call("gethumability(P, 0)"), "0:");
  EXPECT_EQ(Call("gethumability(P, 23)"), "0:");
  // 3,000,000 s lies past the 32-bit product of the old arithmetic: the
  // expiry is still ahead (saturated at the field, never wrapped).
  Call("changehumability(P, 22, 9, 3000000)");
  EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[21], kAbilNow + 3000000);
  Call("changehumability(P, 21, 9, 2147483647)");
  EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[20], std::numeric_limits<std::int32_t>::max());
}

TEST_F(LuaActorAbilTest, BonusDictionaryOperatorsExpiryAndClear) {
  auto& temps = p->Owned().m_TempAbils;
  const Tick now = GetTickCount64();
  Call("changehumabilityex(P, 7, '+', 10, 60)");
  Call("changehumabilityex(P, 7, '+', 5, 60)");
  EXPECT_EQ(temps.at(7).nValue, 15);
  Call("changehumabilityex(P, 7, '-', 20, 60)");
  EXPECT_EQ(temps.at(7).nValue, -5);
  EXPECT_EQ(temps.at(7).nLast, now + 60000);
  EXPECT_EQ(p->m_dwRecalTick, now + 60000);
  // Another character: a new entry of 0, the expiry still refreshed.
  p->m_boRecal = false;
  Call("changehumabilityex(P, 8, 'x', 50, 10)");
  EXPECT_EQ(temps.at(8).nValue, 0);
  EXPECT_EQ(temps.at(8).nLast, now + 10000);
  EXPECT_EQ(p->m_dwRecalTick, now + 10000);
  EXPECT_TRUE(p->m_boRecal);
  // 3,000,000 s is computed in 64 bits.
  Call("changehumabilityex(P, 9, '=', 1, 3000000)");
  EXPECT_EQ(temps.at(9).nLast, now + Tick{3000000} * 1000);
  // A missing operator is an error line; nothing changes.
  Call("changehumabilityex(P, 10)");
  EXPECT_EQ(temps.count(10), 0u);
  EXPECT_TRUE(LogHas("lua.ChangeHumAbilityEx; "));
  // Id 0 empties the dictionary whatever follows.
  Call("changehumabilityex(P, 0, '+', 1, 1)");
  EXPECT_TRUE(temps.empty());
}

TEST_F(LuaActorAbilTest, CustomValuesReadOnlyOneTo192AndExpire) {
  for (int id : {0, 192, 193, 255}) Call("changehumnewvalue(P, " + std::to_string(id) + ", " + std::to_string(id + 1) + ", 5)");
  EXPECT_EQ(p->m_tempAbilArr[0], 1);
  EXPECT_EQ(p->m_tempAbilArr[193], 194);
  EXPECT_EQ(p->m_tempAbilArr[255], 256);
  EXPECT_EQ(p->m_tempAbilArrTick[255], static_cast<std::uint32_t>(kAbilNow + 5));
  EXPECT_EQ(Call("gethumnewvalue(P, 0)"), "0:");
  EXPECT_EQ(Call("gethumnewvalue(P, 192)"), "1:193");
  EXPECT_EQ(Call("gethumnewvalue(P, 193)"), "0:");
  // Ids outside the store change nothing.
  Call("changehumnewvalue(P, 256, 9, 5)");
  Call("changehumnewvalue(P, -1, 9, 5)");
  // The player's run clears them once they have expired.
  clock.SetUnixMs((std::int64_t{kAbilNow} + 6) * 1000);
  clock.Advance(6000);
  p->Run();
  for (int id : {0, 192, 193, 255}) {
    EXPECT_EQ(p->m_tempAbilArr[static_cast<std::size_t>(id)], 0) << id;
    EXPECT_EQ(p->m_tempAbilArrTick[static_cast<std::size_t>(id)], 0u) << id;
  }
}

TEST_F(LuaActorAbilTest, SetAddNewAbilAppliesEntriesWithTheirClassAndSkipsEmptyOnes) {
  TUserItem* sword = Wear(p, 1, kActSword, 7001);
  gate.Clear();
  Call("setaddnewabil(P, 1, '+', 'x#12#5|3#13#0||2#14#7')");
  EXPECT_EQ(sword->GetAddValue(18), 1);
  TExAbilRecObj* a12 = g_ItemExAbil().GetItemExtAttrAbilByAttID(*sword, 12, false, 4);
  TExAbilRecObj* a14 = g_ItemExAbil().GetItemExtAttrAbilByAttID(*sword, 14, false, 3);
  ASSERT_NE(a12, nullptr);
  ASSERT_NE(a14, nullptr);
  EXPECT_EQ(a12->nValue, 5);
  EXPECT_EQ(a12->nType / 10, 4);
  EXPECT_EQ(a14->nValue, 7);
  EXPECT_EQ(g_ItemExAbil().GetItemExtAttrAbilByAttID(*sword, 13, false, 4), nullptr);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  EXPECT_TRUE(p->m_boRecal);
  // "-" never goes below 0; a bad operator or an empty place changes nothing.
  Call("setaddnewabil(P, 1, '-', '3#12#50')");
  EXPECT_EQ(a12->nValue, 0);
  gate.Clear();
  Call("setaddnewabil(P, 1, '*', '3#12#50')");
  Call("setaddnewabil(P, 3, '+', '3#12#50')");
  EXPECT_EQ(a12->nValue, 0);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
}

TEST_F(LuaActorAbilTest, FreeTextSlots) {
  EXPECT_EQ(Call("getcurrent(P, 3)"), "1:");
  Call("setcurrent(P, '3', 'three')");
  EXPECT_EQ(Call("getcurrent(P, 3)"), "1:three");
  Call("setcurrent(P, '10', 'a')");
  EXPECT_EQ(Call("getcurrent(P, '10')"), "0:");
  Call("setcurrent(P, 0, 'zero')");
  // A text that is no number reads as slot 0.
  EXPECT_EQ(Call("getcurrent(P, 'abc')"), "1:zero");
  EXPECT_EQ(p->m_SetCurrTargeFlag.size(), 10u);
}

TEST_F(LuaActorAbilTest, RecalcAbilitysSendsAndRefreshLooksTellsTheViewers) {
  gate.Clear();
  p->m_wStatusArrValue2[4] = 11;  // DC1, without the flag
  Call("recalcabilitys(P)");
  EXPECT_GE(Sent(SM_ABILITY), 1);
  EXPECT_EQ(Call("refreshlooks(P)"), "0:");
}

// ---- level, experience, money and bonus points ----------------------------------

TEST_F(LuaActorAbilTest, ChangeLevelBoundsAndEqualsZero) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nMaxLevel = 1000; });
  struct Case {
    int level;
    const char* call;
    int want;
  };
  for (const Case& c : {Case{998, "changelevel(P, '+', 5)", 1000}, Case{30, "changelevel(P, '-', 50)", 0},
                        Case{30, "changelevel(P, '=', 0)", 30}, Case{30, "changelevel(P, '=', 1001)", 30},
                        Case{30, "changelevel(P, '=', 40)", 40}, Case{30, "changelevel(P, '?', 40)", 30}}) {
    p->Abil().SetLevel(static_cast<std::uint16_t>(c.level));
    Call(c.call);
    EXPECT_EQ(p->Abil().GetLevel(), c.want) << c.call;
  }
  Call("changelevel(P)");
  EXPECT_TRUE(LogHas("lua.ChangeLevel;"));
}

TEST_F(LuaActorAbilTest, ChangeExpAddSetAndTakeAcrossLevels) {
  MyAbil& a = p->Abil();
  a.SetLevel(10);
  a.RecalcLevelAbilitys();
  a.m_Abil.Exp = 100;
  Call("changeexp(P, '+', 12.9)");
  EXPECT_EQ(a.m_Abil.Exp, 112);
  Call("changeexp(P, '=', -1)");
  EXPECT_EQ(a.m_Abil.Exp, 112);
  Call("changeexp(P, '=', 40)");
  EXPECT_EQ(a.m_Abil.Exp, 40);
  // The whole experience costs a level; the experience becomes the new
  // level's maximum.
  Call("changeexp(P, '-', 40)");
  EXPECT_EQ(a.GetLevel(), 9);
  const std::int64_t max9 = a.m_Abil.MaxExp;
  EXPECT_EQ(a.m_Abil.Exp, max9);
  EXPECT_EQ(max9, 900);
  // Across a level: the rest comes off the level below.
  Call("changeexp(P, '-', " + std::to_string(max9 + 1) + ")");
  EXPECT_EQ(a.GetLevel(), 8);
  EXPECT_EQ(a.m_Abil.Exp, 799);
  a.SetLevel(1);
  a.RecalcLevelAbilitys();
  a.m_Abil.Exp = 30;
  Call("changeexp(P, '-', 30)");
  EXPECT_EQ(a.GetLevel(), 1);
  EXPECT_EQ(a.m_Abil.Exp, 0);
}

TEST_F(LuaActorAbilTest, RenewLevelLogsSendsAndRecordsEvenForZerosAndRefusesPast255) {
  p->m_btReLevel = 250;
  p->m_nBonusPoint = 4;
  Call("renewlevel(P, 0, 0, 0)");
  EXPECT_TRUE(LogHas("TNormNpc.ActionOfReNewLevel :Ann ReLv: 250 Lv: "));
  ASSERT_EQ(acts.size(), 1u);
  EXPECT_EQ(acts[0], "Ann|9999|250|NPC调整 (T) lua.RenewLevel");
  Call("renewlevel(P, 5, 20, 6)");
  EXPECT_EQ(p->m_btReLevel, 255);
  EXPECT_EQ(p->Abil().GetLevel(), 20);
  EXPECT_EQ(p->m_nBonusPoint, 10);
  Call("renewlevel(P, 1, 30, 0)");
  Call("renewlevel(P, 0, -1, 0)");
  EXPECT_EQ(p->m_btReLevel, 255);
  EXPECT_EQ(p->Abil().GetLevel(), 20);
  EXPECT_EQ(acts.size(), 2u);
}

TEST_F(LuaActorAbilTest, MoneyCurrenciesBindMoneyAndBonusPoints) {
  EXPECT_EQ(Call("changemoney(P, 2, '+', 100)"), "1:true");
  EXPECT_EQ(Call("querymoney(P, 2)"), "1:100");
  // A negative amount is a huge unsigned one: refused.
  EXPECT_EQ(Call("changemoney(P, 2, '+', -1)"), "1:false");
  EXPECT_EQ(Call("querymoney(P, 2)"), "1:100");
  // Currency 6 is experience: given whatever the operator, and false.
  const std::int64_t exp = p->Abil().m_Abil.Exp;
  EXPECT_EQ(Call("changemoney(P, 6, '-', 500)"), "1:false");
  EXPECT_EQ(p->Abil().m_Abil.Exp, exp + 500);
  EXPECT_EQ(Call("querymoney(P, 100)"), "1:0");
  // The default message names the NPC.
  ASSERT_FALSE(logs.gold.empty());
  EXPECT_NE(logs.gold.front().sReason.find("Grocer ChangeMoney"), std::string::npos);
  // Bound money: the group of the definition's Reserved field.
  Call("changemoney(P, 4, '=', 30)");
  EXPECT_EQ(Call("getbindmoney(P, 'BindCoin')"), "1:130");
  EXPECT_EQ(Call("getbindmoney(P, 'Sword')"), "0:");
  EXPECT_EQ(Call("consumebindmoney(P, 'BindCoin', 0)"), "1:true");
  EXPECT_EQ(Call("consumebindmoney(P, 'BindCoin', 1000)"), "1:false");
  EXPECT_EQ(Call("consumebindmoney(P, 'Nothing', 1)"), "0:");
  // Bonus points: position 2 is the high half of entry 51.
  p->m_SysVal[51] = 7;
  Call("setusebonuspoint(P, 2, 70000)");
  EXPECT_EQ(p->m_SysVal[51], (4464u << 16) | 7u);
  EXPECT_EQ(Call("getusebonuspoint(P, 2)"), "1:4464");
  EXPECT_EQ(Call("getusebonuspoint(P, 1)"), "1:7");
  Call("setusebonuspoint(P, 13, 70000)");
  EXPECT_EQ(p->m_SysVal[58], 70000u);
  EXPECT_EQ(Call("getusebonuspoint(P, 19)"), "0:");
}

// Money a Lua call takes from a player pays for the mail the call sends:
// the mail is a move of that player's record whose side is the payment.
// A mail of a call that took nothing goes to the mail sender as before.
TEST_F(LuaActorAbilTest, MoneyTheCallTakesPaysTheMailItSends) {
  std::vector<TRecordMove> begun;
  RegisterMoveKind(kMoveMail, TMoveKind{[&](const std::string&, const TRecordMove& m) {
                                          begun.push_back(m);
                                          return true;
                                        },
                                        {}});
  struct TUninstall {
    ~TUninstall() { RegisterMoveKind(kMoveMail, TMoveKind{}); }
  } uninstall;
  Call("changemoney(P, 2, '+', 100)");
  Lua("function paidmail() changemoney(P, 2, '-', 30) sendmail('U_Bob', 1, 'T', 'M', '2#30#0') end "
      "function freemail() sendmail('U_Bob', 1, 'T', 'M', '') end");
  TScriptValue r;
  lua->Call(r, nullptr, "paidmail", {}, TScriptValue{});
  ASSERT_EQ(begun.size(), 1u);
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(begun[0].sSide, side));
  EXPECT_EQ(side.money, (std::vector<std::pair<std::int32_t, std::int64_t>>{{2, -30}}));
  EXPECT_TRUE(MoveNoted(*p, begun[0].sId));
  EXPECT_EQ(p->QueryMoney(2), 70);
  lua->Call(r, nullptr, "freemail", {}, TScriptValue{});
  EXPECT_EQ(begun.size(), 1u);
}

// ---- looks, names and rights ----------------------------------------------------

TEST_F(LuaActorAbilTest, DressEffectWithoutDressAndWeaponPlace17) {
  TBodyPowers& w = p->BodyPowers();
  Call("changedresseffect(P, 0, 5, 1)");
  EXPECT_FALSE(w.m_boOpenDressTempEff);
  EXPECT_TRUE(w.m_ChangeDressEffect.empty());
  TUserItem* sword = Wear(p, 1, kActSword, 7002);
  Call("changedresseffect(P, 17, 9, 0)");
  EXPECT_TRUE(w.m_boOpenWeaponTempEff);
  EXPECT_FALSE(w.m_boWeaponEffectAll);
  EXPECT_EQ(w.m_ChangeWeaponEffect.at(sword->GetsMakeIndex()), 9);
  Call("changedresseffect(P, 1, -1, 0)");
  EXPECT_FALSE(w.m_boOpenWeaponTempEff);
  EXPECT_TRUE(w.m_ChangeWeaponEffect.empty());
}

TEST_F(LuaActorAbilTest, ColourMasksHairAndNameColour) {
  TUserItem* helm = Wear(p, 4, kAbilMaskHelm, 7003);
  helm->FColorMask = "ff0000";
  Wear(p, 0, kAbilPlainHelm, 7004);
  EXPECT_EQ(Call("checkcolormask(P, 4)"), "1:1");
  EXPECT_EQ(Call("checkcolormask(P, 0)"), "1:0");
  EXPECT_EQ(Call("checkcolormask(P, 2)"), "0:");
  EXPECT_EQ(Call("getcolormask(P, 4)"), "1:ff0000");
  EXPECT_EQ(Call("getcolormask(P, 0)"), "0:");
  gate.Clear();
  EXPECT_EQ(Call("setcolormask(P, 4, 'FF0000')"), "0:");
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
  EXPECT_EQ(Call("setcolormask(P, 4, '00FF00')"), "1:1");
  EXPECT_EQ(helm->FColorMask, "00FF00");
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  EXPECT_EQ(Call("setcolormask(P, 0, '00FF00')"), "0:");
  EXPECT_EQ(Call("setcolormask(P, 151, '00FF00')"), "0:");
  // The high byte of the hair colour is not shown.
  p->m_btHairColor = 0x12ABCDEFu;
  EXPECT_EQ(Call("gethaircolor(P)"), "1:#ABCDEF");
  p->m_btHairColor = 0x34ABCDEFu;
  EXPECT_EQ(Call("gethaircolor(P)"), "1:#ABCDEF");
  Call("changenamecolor(P, 200)");
  EXPECT_EQ(p->m_nNameColor, 200);
  Call("changenamecolor(P, 256)");
  EXPECT_EQ(p->m_nNameColor, 200);
}

TEST_F(LuaActorAbilTest, GmLevelOnlyRealLevelsLoggedAndNil) {
  struct Case {
    const char* arg;
    int want;
  };
  // The low byte of the argument is the level (266 is 10); a byte above 10
  // is refused and the level stays.
  for (const Case& c : {Case{"0", 0}, Case{"266", 10}, Case{"11", 10}, Case{"-1", 10}, Case{"5", 5}, Case{"255", 5},
                        Case{"-246", 10}, Case{"0", 0}}) {
    EXPECT_EQ(Call(std::string("setgmlevel(P, ") + c.arg + ")"), "1:nil");
    EXPECT_EQ(p->m_btPermission, c.want) << c.arg;
  }
  EXPECT_TRUE(LogHas("setgmlevel by NPC Grocer"));
  EXPECT_TRUE(LogHas("0 -> 10"));
  EXPECT_TRUE(LogHas("level 11 refused"));
  EXPECT_TRUE(LogHas("10 -> 0"));
  EXPECT_EQ(Call("getgmlevel(P)"), "1:0");
}

TEST_F(LuaActorAbilTest, RenameCodesLabelsAndRefusals) {
  std::vector<std::string> queried;
  std::uint8_t answer = 0, renameAnswer = 0;
  SetScriptNameQuery([&](const std::string& n) {
    queried.push_back(n);
    return answer;
  });
  SetScriptRename([&](const std::string& o, const std::string& n, const std::string& u) {
    queried.push_back("rename " + o + ">" + n + " " + u);
    return renameAnswer;
  });
  // A quote fails the name rule before any query.
  EXPECT_EQ(Call("changehumname(P, \"Bo'b\")"), "1:7");
  EXPECT_TRUE(queried.empty());
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@HumNameFilter"}));
  host.gotos.clear();
  answer = 3;
  EXPECT_EQ(Call("changehumname(P, 'Bob')"), "1:3");
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@QueryingHumName", "@HumNameExists"}));
  host.gotos.clear();
  answer = 5;
  EXPECT_EQ(Call("changehumname(P, 'Bo')"), "1:5");
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@QueryingHumName", "@NameLengthFail"}));
  host.gotos.clear();
  answer = 0;
  renameAnswer = 2;
  EXPECT_EQ(Call("changehumname(P, 'Bob')"), "1:7");
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@QueryingHumName", "@ChangeingHumName", "@ChangeHumNameFail"}));
  EXPECT_EQ(p->m_sCharName, "Ann");
  host.gotos.clear();
  renameAnswer = 0;
  EXPECT_EQ(Call("changehumname(P, 'Bob')"), "1:0");
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@QueryingHumName", "@ChangeingHumName", "@ChangeHumNameOK"}));
  EXPECT_EQ(p->m_sCharName, "Bob");
  EXPECT_EQ(p->m_sNewCharName, "Bob");
  EXPECT_EQ(queried.back(), "rename Ann>Bob U_Ann");
}

TEST_F(LuaActorAbilTest, CharacterNameByteRule) {
  struct Case {
    std::string gbk;
    bool ok;
  };
  for (const Case& c : {Case{"", true}, Case{"a", true}, Case{"\xB0\xA1", true}, Case{std::string(30, 'x'), true},
                        Case{"a b", false}, Case{"\x80", false}, Case{"\xFF", false}, Case{"\xB0", false},
                        Case{"\xF8\xA1", false}, Case{"\xF8\xA0", true}, Case{"a_b", false}}) {
    EXPECT_EQ(CheckChrName(c.gbk), c.ok) << c.gbk;
  }
}

TEST_F(LuaActorAbilTest, RankTitleLockLevelAndChatPrefix) {
  Call("setranklevelname(P, 'VIP')");
  EXPECT_EQ(p->m_sRankLevelName, "%s\\\\VIP");
  Call("setranklevelname(P, '%Sx')");
  EXPECT_EQ(p->m_sRankLevelName, "%Sx");
  // Anything but the name mark stays plain text in the show name.
  Call("setranklevelname(P, '%d%n')");
  EXPECT_EQ(p->m_sRankLevelName, "%s\\\\%d%n");
  EXPECT_EQ(p->GetShowName(), "Ann\\\\%d%n");
  Call("setranklevelname(P, '')");
  EXPECT_EQ(p->m_sRankLevelName, "%s\\\\%d%n");
  p->m_nLockLevelType = 1;
  p->m_nLockLevel = 40;
  Call("setlocklevel(P, 3, 50)");
  EXPECT_EQ(p->m_nLockLevelType, 1);
  Call("setlocklevel(P, 0, 50)");
  EXPECT_EQ(p->m_nLockLevelType, 0);
  EXPECT_EQ(p->m_nLockLevel, 50);
  Call("setchatprefix(P, 'VIP', 300)");
  EXPECT_EQ(p->m_sVipChatPrefix, "VIP");
  EXPECT_EQ(p->m_nVipChatPrefixColor, 300 & 0xFF);
}

// ---- titles and attribute lists ---------------------------------------------------

TEST_F(LuaActorAbilTest, TitlesConferDepriveListAndInfo) {
  EXPECT_EQ(Call("confertitle(P, 'TitleA')"), "1:true");
  EXPECT_EQ(Call("confertitle(P, 'TitleA')"), "0:");
  EXPECT_EQ(Call("confertitle(P, 'Nothing')"), "0:");
  EXPECT_EQ(Call("confertitle(P, 'TitleB')"), "1:true");
  EXPECT_EQ(Call("checktitle(P, 'TitleB')"), "1:true");
  EXPECT_EQ(Call("checktitle(P, '')"), "0:");
  Lua("local t = gettitlelist(P) res = #t .. ':' .. t[1] .. ',' .. t[2]");
  EXPECT_EQ(G("res"), "2:1271,1272");
  // A held title without definition leaves a gap.
  TitleMgrOf(*p).Add(9999, 0);
  Lua("local t = gettitlelistinfo(P, 1) res = tostring(t[1]) .. ',' .. tostring(t[2]) .. ',' .. tostring(t[3])");
  EXPECT_EQ(G("res"), "TitleA,TitleB,nil");
  Lua("local t = gettitlelistinfo(P, 99) res = tostring(t[1]) .. ',' .. tostring(t[2])");
  EXPECT_EQ(G("res"), "0,0");
  Lua("local t = gettitlelistinfo(P, 10) res = tostring(t[1])");
  EXPECT_EQ(G("res"), "12");
  // Comma lists: only held titles count.
  EXPECT_EQ(Call("deprivetitle(P, 'Nothing,TitleB')"), "1:true");
  EXPECT_EQ(Call("deprivetitle(P, 'TitleB,Nothing')"), "0:");
  EXPECT_EQ(Call("checktitle(P, 'TitleB')"), "1:false");
  EXPECT_EQ(Call("deprivetitle(P, 'all')"), "1:true");
  EXPECT_EQ(TitleMgrOf(*p).Count(), 0);
  EXPECT_EQ(Call("deprivetitle(P, 'ALL')"), "1:true");
}

TEST_F(LuaActorAbilTest, AttributeListsByJobOperatorAndPass) {
  p->m_btJob = 0;
  Call("addattlist(P, 'T', '+', '3#31#100|0#32#5', 0)");
  EXPECT_EQ(Call("getattlist(P, 'T')"), "1:3#31#100|3#32#5|");
  Call("addattlist(P, 'T', '+', '3#31#100|0#32#5', 0)");
  EXPECT_EQ(Call("getattlist(P, 'T')"), "1:3#31#200|3#32#10|");
  Call("addattlist(P, 'T', '-', '3#31#500', 0)");
  Call("addattlist(P, 'T', '=', '3#32#0', 0)");
  EXPECT_EQ(Call("getattlist(P, 'T')"), "1:3#31#0|3#32#10|");
  // Another job's entry is skipped; a list keeps the pass it was made with.
  Call("addattlist(P, 'U', '+', '1#40#9|3#41#1', 1)");
  Call("addattlist(P, 'U', '+', '3#41#1', 0)");
  EXPECT_EQ(Call("getattlist(P, 'U')"), "1:3#41#2|");
  EXPECT_EQ(p->m_ScriptAttList.Find("U")->nType, 1);
  EXPECT_EQ(Call("getattlist(P, 'none')"), "1:");
  // A sum past the 64-bit range stops at its end; it never wraps round.
  Call("addattlist(P, 'V', '+', '3#7#9223372036854775807|3#7#9223372036854775807', 0)");
  EXPECT_EQ(Call("getattlist(P, 'V')"), "1:3#7#9223372036854775807|");
  Call("delattlist(P, 'U')");
  EXPECT_EQ(p->m_ScriptAttList.Find("U"), nullptr);
  p->m_boRecal = false;
  Call("delattlist(P, '')");
  EXPECT_TRUE(p->m_ScriptAttList.Lists().empty());
  EXPECT_TRUE(p->m_boRecal);
  EXPECT_EQ(Call("getattlist('nobody', 'T')"), "1:0");
}

}  // namespace
}  // namespace quarn::test
