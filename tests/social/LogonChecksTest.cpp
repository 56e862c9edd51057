// The master relation's log-on steps, denied names, map events, the
// appearance refresh, Lua client messages and the sale checks, with real
// players.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "database/worker/DbCharRequests.h"
#include "foundation/LogThrottle.h"
#include "foundation/files/NameListFile.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "social/FeatureRefresh.h"
#include "social/LuaMsg.h"
#include "social/SocialKit.h"
#include "social/WendrixSale.h"
#include "social/master/MasterChecks.h"
#include "support/TempDir.h"
#include "world/maps/MapSideTables.h"

namespace quarn::test {
namespace {

// Checks the steps run for a player at log-on and several client requests, mostly by calling the
// function directly on players of the social test world. News for a master who is offline travels
// through two name files: the apprentice's check writes a line, and the master's own check later
// pays for it and removes it. Many tests install global hooks or settings, such as random draws,
// side lists, post functions or the server kind; each is put back by the test or by TearDown,
// because the next test runs in the same process.
constexpr int kPrestigeIdx = 15, kLogonBladeIdx = 3901, kNoTradeIdx = 3902;

class LogonChecks : public SocialTest {
 protected:
  // The values set here return in the expectations: Blade's Shape 7 is the weapon look sent to the
  // client, and Seal's Article makes the sale's removal refuse it.
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kPrestigeIdx, "声望", 41, 0);
    def(kLogonBladeIdx, "Blade", 5, 0).Shape = 7;
    def(kNoTradeIdx, "Seal", 5, 0).Article = "3|9";
  }
  void SetUp() override {
    SocialTest::SetUp();
    // Both lists start empty, as the directory is new for each test.
    unForce = std::make_unique<TNameListFile>(dir.path().string(), "UnForceMaster.txt");
    unMaster = std::make_unique<TNameListFile>(dir.path().string(), "UnMaster.txt");
    // An apprentice graduates from level 30, and each graduation pays the master 15 prestige and 4
    // bonus points; the sums expected below are multiples of these.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nMasterOKLevel = 30;
      c.nMasterOKCreditPoint = 15;
      c.nMasterOKBonusPoint = 4;
    });
  }
  void TearDown() override {
    // A test's draw function captures that test's locals, so it must be gone before anything else
    // draws.
    SetGameRandomDraws(nullptr);
    MapSideTables().Clear();
    SocialTest::TearDown();
  }
  // An empty master name stands for a master who is not online: the result is null and the
  // apprentice names "Offline". Otherwise the two name each other, and only the master has
  // m_boMaster set.
  TPlayObject* Pair(const std::string& master, const std::string& apprentice, int level, TPlayObject** app) {
    TPlayObject* m = master.empty() ? nullptr : Member(master);
    *app = Member(apprentice);
    (*app)->m_sMasterName = master.empty() ? "Offline" : master;
    (*app)->Abil().m_Abil.Level = static_cast<std::uint16_t>(level);
    if (m) {
      m->m_boMaster = true;
      m->m_sMasterName = apprentice;
    }
    return m;
  }
  // Reads from disk, so it shows what was saved and not just what the list holds in memory. A file
  // that does not exist gives empty text.
  std::string FileText(const char* name) {
    std::ifstream f(dir.path() / name);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // Declared before the two lists, so it is removed only after they are destroyed.
  TempDir dir;
  std::unique_ptr<TNameListFile> unForce, unMaster;
};

TEST_F(LogonChecks, GraduationsWhileTheMasterIsOfflineArePaidOncePerLogOn) {
  TPlayObject* a1 = nullptr;
  TPlayObject* a2 = nullptr;
  Pair("", "Ann", 30, &a1);
  Pair("", "Amy", 31, &a2);
  // Max does not exist as a player yet, so both graduations have to wait in the file. Level 30 is
  // exactly the limit and already counts.
  a1->m_sMasterName = a2->m_sMasterName = "Max";
  CheckMaster(*a1, unForce.get(), unMaster.get());
  CheckMaster(*a2, unForce.get(), unMaster.get());
  EXPECT_TRUE(a1->m_sMasterName.empty());
  EXPECT_TRUE(GotLine(a1, "您已经出师了！！！"));
  // Two graduations leave two lines under the same master name; merging them would lose a payment.
  EXPECT_EQ(unMaster->Count(), 2u);
  EXPECT_NE(FileText("UnMaster.txt").find("Max"), std::string::npos);

  TPlayObject* max = Member("Max");
  max->m_boMaster = true;
  max->m_sMasterName = "Ann";
  for (int logon = 1; logon <= 3; ++logon) {
    SCOPED_TRACE(logon);
    // Set again each round, so every log-on starts from the same state and only the number of
    // waiting lines differs.
    max->m_sMasterName = "Ann";
    CheckMaster(*max, unForce.get(), unMaster.get());
    // One line is paid per log-on: 15 and 4 after the first, 30 and 8 after the second, and
    // nothing more at the third.
    const std::int64_t paid = logon <= 2 ? logon : 2;
    EXPECT_EQ(max->QueryMoney(kPrestigeIdx), 15 * paid);
    EXPECT_EQ(max->m_nBonusPoint, 4 * paid);
  }
  EXPECT_EQ(unMaster->Count(), 0u);
  EXPECT_EQ(FileText("UnMaster.txt").find("Max"), std::string::npos);
  EXPECT_TRUE(GotLine(max, "您的一个徒弟已经圆满出师了！"));
}

TEST_F(LogonChecks, AGraduationWithTheMasterOnlinePaysAtOnceAndGreetingsNamePlaces) {
  TPlayObject* app = nullptr;
  TPlayObject* m = Pair("Max", "Ann", 30, &app);
  // With the master online the payment is made during the apprentice's check, both names are
  // cleared, and no line is written that would pay him a second time.
  CheckMaster(*app, unForce.get(), unMaster.get());
  EXPECT_TRUE(GotLine(m, "您的徒弟『Ann』圆满出师了"));
  EXPECT_EQ(m->QueryMoney(kPrestigeIdx), 15);
  EXPECT_TRUE(m->m_sMasterName.empty());
  EXPECT_TRUE(app->m_sMasterName.empty());
  EXPECT_EQ(unMaster->Count(), 0u);

  // Below the level: the greetings, and the master's apprentice list.
  TPlayObject* b = nullptr;
  TPlayObject* m2 = Pair("Moe", "Bea", 5, &b);
  // A known place, so that the "(12:13)" in the apprentice's greeting can be checked.
  m2->m_nCurrX = 12;
  m2->m_nCurrY = 13;
  CheckMaster(*b, unForce.get(), unMaster.get());
  EXPECT_TRUE(GotLine(b, "您的师父『Moe』当前位于"));
  EXPECT_TRUE(GotLine(b, "(12:13)。"));
  EXPECT_TRUE(GotLine(m2, "您的徒弟『Bea』在:"));
  // Each side remembers the other's user id, not a pointer or a name.
  EXPECT_EQ(b->m_MasterHuman, m2->m_sUserID);
  EXPECT_EQ(m2->m_MasterHuman, b->m_sUserID);
  EXPECT_TRUE(m2->InMasterList(b));
  // Max is a player too but no apprentice of Moe, so he must not be in the list.
  EXPECT_FALSE(m2->InMasterList(m));
  TPlayObject* lone = Member("Lone");
  lone->m_sMasterName = "Nobody";
  CheckMaster(*lone, unForce.get(), unMaster.get());
  EXPECT_TRUE(GotLine(lone, "您的师父现不在线！！！"));
}

TEST_F(LogonChecks, APlayerOnBothListsMeetsBothStepsAtOneLogOn) {
  TPlayObject* max = Member("Max");
  max->m_boMaster = true;
  max->m_sMasterName = "Ann";
  unForce->Add("max");  // letter case does not matter
  unMaster->Add("Max");
  CheckMaster(*max, unForce.get(), unMaster.get());
  EXPECT_TRUE(GotLine(max, "您的一个徒弟已经背判师门了！！！"));
  // The first list's step clears the master name; the payment below must therefore not depend on
  // that name still being set.
  EXPECT_TRUE(max->m_sMasterName.empty());
  // Step 3 still finds the graduation line and pays it.
  EXPECT_EQ(max->QueryMoney(kPrestigeIdx), 15);
  EXPECT_EQ(unForce->Count(), 0u);
  EXPECT_EQ(unMaster->Count(), 0u);
}

TEST_F(LogonChecks, ADeniedNameIsToldAndClosedWithCodeThree) {
  TSideLists lists(dir.path().string(), dir.path().string());
  // Listed as "Bad" while the player is "bad": the match ignores letter case.
  lists.DenyChrNameList().Add("Bad");
  SetServiceSideLists(&lists);
  TPlayObject* bad = Member("bad");
  TPlayObject* good = Member("Good");
  EXPECT_TRUE(CheckDenyLogon(*bad));
  EXPECT_FALSE(CheckDenyLogon(*good));
  // The lists are a local, so the global pointer to them is cleared before the checks.
  SetServiceSideLists(nullptr);
  // The field holds a closing code and not just a flag: 3 for a denied name, 0 when nothing was
  // asked.
  EXPECT_EQ(bad->m_boEmergencyClose.load(), 3);
  EXPECT_EQ(good->m_boEmergencyClose.load(), 0);
  EXPECT_TRUE(GotLine(bad, "您当前登录人物已被禁止登录"));
}

TEST_F(LogonChecks, MapEventsFireByPlaceKindAndRoll) {
  TPlayObject* p = Member("Ann", 0, 10, 10);
  // Both coordinates take x, which suits a player standing at (10, 10). The flag and item fields
  // are the same for all events, so only place, kind, roll and NPC flag decide.
  auto event = [&](std::uint8_t kind, std::int32_t x, std::int32_t range, std::int32_t rate, std::uint8_t npc,
                   const std::string& label) {
    TMapEventInfo e;
    e.sMapName = p->m_PEnvir->sMapName;
    e.nX = x;
    e.nY = x;
    e.nRange = range;
    e.nFlagID = -1;
    e.btEventID = kind;
    e.sEventItem = "*";
    e.nRate = rate;
    e.btNpcFlag = npc;
    e.sNpcLable = label;
    MapSideTables().AddMapEvent(e);
  };
  // Position 30 with range 2 does not reach the player at 10, while 11 with range 1 does. The
  // events at -1 apply wherever he stands.
  event(4, 30, 2, 0, 1, "@Far");      // another place
  event(4, -1, 0, 0, 0, "@NoFlag");   // never calls
  event(4, 11, 1, 5, 1, "@Rolled");   // one in six
  event(4, -1, 0, 0, 1, "@Always");
  std::vector<std::int32_t> draws;
  // Draws are taken from the front of the list, reduced to the range asked for; once it is empty
  // every draw is 0, which wins the roll.
  SetGameRandomDraws([&](std::int32_t n) {
    if (draws.empty()) return 0;
    const std::int32_t d = draws.front() % n;
    draws.erase(draws.begin());
    return d;
  });
  // "@NoFlag" wins its roll but calls nothing, "@Rolled" loses (3): "@Always".
  draws = {0, 3, 0};
  // "@Far" must fail on its place before it draws. If it took the first value, the 3 would go to
  // "@NoFlag" and "@Rolled" would win with 0.
  CheckMapEvent(*p, 4);
  EXPECT_EQ(RanBy(p, "@Always"), 1);
  EXPECT_EQ(RanBy(p, "@Rolled"), 0);
  draws = {0, 0};
  CheckMapEvent(*p, 4);
  // Now "@Rolled" wins, and its call ends the search: "@Always" stays at one run, so one check
  // calls at most one label.
  EXPECT_EQ(RanBy(p, "@Rolled"), 1);
  EXPECT_EQ(RanBy(p, "@Always"), 1);
  CheckMapEvent(*p, 5);  // no event of that kind
  EXPECT_EQ(RanBy(p, "@Far") + RanBy(p, "@NoFlag"), 0);
}

TEST_F(LogonChecks, TheAppearanceFollowsTheBodyUnlessTheMapDisguises) {
  TPlayObject* p = Member("Ann");
  auto blade = Item(kLogonBladeIdx, 9500001);
  p->Bodyt().InitBody(1, *blade);
  // Returns the kinds of the appearance messages in order and, as a side effect, stores the
  // weapon's look. Without a weapon message the variable keeps its value, which is why it starts
  // at -1.
  auto kinds = [&](std::int64_t& weapon) {
    std::vector<std::int64_t> out;
    for (const TSentMsg& m : To(p, SM_FEATURECHANGED)) {
      out.push_back(m.head.Recog);
      if (m.head.Recog == kFeatureWeapon) weapon = m.head.Param;
    }
    return out;
  };
  std::int64_t weapon = -1;
  RefreshSelfFeature(*p);
  const auto sent = kinds(weapon);
  // Seven messages are sent in all; the order is checked for the first six.
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(std::vector<std::int64_t>(sent.begin(), sent.begin() + 6),
            (std::vector<std::int64_t>{kFeatureDress, kFeatureDressEff, kFeatureWeapon, kFeatureWeaponEff,
                                       kFeatureShield, kFeatureShieldEff}));
  // The Shape that ExtraDefs gave to the blade.
  EXPECT_EQ(weapon, 7);
  // An override of the worn weapon replaces its look only.
  p->m_ChgFeartureList.push_back({"0_9500001", 44, 0});
  gate.Clear();
  RefreshSelfFeature(*p);
  kinds(weapon);
  EXPECT_EQ(weapon, 44);
  // A temporary dress effect switched on for everything worn leaves the
  // weapon as it is.
  p->BodyPowers().m_boOpenDressTempEff = p->BodyPowers().m_boClothEffectAll = true;
  gate.Clear();
  RefreshSelfFeature(*p);
  kinds(weapon);
  EXPECT_EQ(weapon, 44);
  p->BodyPowers().m_boOpenDressTempEff = false;
  // A disguising map shows its own weapon.
  map->Flag.nSecretConfig = kSecretDisguise;
  // The weapon shown must be the map's 90 and not 44, though the override is still on the player:
  // the map's disguise comes first.
  map->Flag.nSecretWeaponID = 90;
  gate.Clear();
  p->RefreshSelfFeature();  // through the player's own entry
  kinds(weapon);
  EXPECT_EQ(weapon, 90);
  map->Flag.nSecretConfig = 0;
}

TEST_F(LogonChecks, LuaMessagesGoToTheRegisteredNpcOrToHandleRequest) {
  TPlayObject* p = Member("Ann", 0, 10, 10);
  FakeNpc lua{"lua"}, shop{"shop"};
  host.luaNpc = &fn;  // the function NPC runs on Lua
  host.npcs[7] = &shop;
  host.places[&shop] = {map.get(), 25, 10};
  // Only 1001 is tied to an NPC, number 7; 0 means no NPC, and the message then goes to
  // "handlerequest".
  SetLuaMsgNpcIndex([](std::int32_t id) { return id == 1001 ? 7 : 0; });
  EXPECT_TRUE(p->IsLuaQF());
  struct Case {
    std::int32_t msg;
    int x;
    int lua, clicks;
  };
  // 1000 and 1002 show that the neighbours of 1001 are not tied to the NPC. From x 10 the shop at
  // 25 is 15 cells away and is clicked; from x 9 it is 16 away, and the message is dropped without
  // falling back to "handlerequest".
  for (const Case c : {Case{1000, 10, 1, 0}, Case{1002, 10, 1, 0}, Case{1001, 10, 0, 1}, Case{1001, 9, 0, 0}}) {
    SCOPED_TRACE(c.msg);
    host.luaCalls.clear();
    host.clicks = 0;
    host.places[&shop].x = 25;  // 15 cells from x 10, 16 from x 9
    p->m_nCurrX = c.x;
    ClientListenLuaMsg(*p, c.msg, 1, 2, 3, "body");
    // Counts this one function, because a click calls Lua as well, under "clicknpc".
    EXPECT_EQ(static_cast<int>(std::count(host.luaCalls.begin(), host.luaCalls.end(), "handlerequest")), c.lua);
    EXPECT_EQ(host.clicks, c.clicks);
  }
  // "handlerequest" gets the five values in order.
  ClientListenLuaMsg(*p, 12, 4, 5, 6, "txt");
  EXPECT_EQ(host.luaCalls.back(), "handlerequest");
  EXPECT_EQ(host.luaArgs, (std::vector<std::string>{"12", "4", "5", "6", "txt"}));
  // A "@ClickNPC" answering true keeps the NPC's own page shut.
  host.luaResult = TScriptValue::Bool(true);
  host.clicks = 0;
  p->m_nCurrX = 10;
  // Ten cells away, well within reach, so that only the script's answer can keep the page shut.
  host.places[&shop].x = 20;
  ClientListenLuaMsg(*p, 1001, 0, 0, 0, "");
  EXPECT_EQ(host.clicks, 0);
  EXPECT_EQ(host.luaCalls.back(), "clicknpc");
  // Every kind of answer reads as the click of ClientClickNPC reads it: a
  // Lua number with a fraction, or beyond 32 bits, is a double.
  struct Answer {
    const char* name;
    TScriptValue v;
    int clicks;
  };
  // An answer that counts as true keeps the page shut, so clicks is 0. The low 32 bits of 2^40 are
  // all zero, so cutting the number to an integer of that size would wrongly open the page; the
  // text "0" and no answer at all count as false.
  for (const Answer& a : {Answer{"false", TScriptValue::Bool(false), 1}, Answer{"1", TScriptValue::Int(1), 0},
                          Answer{"0", TScriptValue::Int(0), 1}, Answer{"1.5", TScriptValue::Double(1.5), 0},
                          Answer{"2^40", TScriptValue::Double(1099511627776.0), 0},
                          Answer{"0.0", TScriptValue::Double(0), 1}, Answer{"text ok", TScriptValue::Text("ok"), 0},
                          Answer{"text 0", TScriptValue::Text("0"), 1}, Answer{"nothing", TScriptValue{}, 1}}) {
    SCOPED_TRACE(a.name);
    host.luaResult = a.v;
    host.clicks = 0;
    ClientListenLuaMsg(*p, 1001, 0, 0, 0, "");
    EXPECT_EQ(host.clicks, a.clicks);
    EXPECT_EQ(a.v.Truth(), a.clicks == 0) << "the same answer as a client click";
  }
  // Without a Lua function NPC nothing is called.
  host.luaNpc = nullptr;
  host.luaCalls.clear();
  ClientListenLuaMsg(*p, 12, 0, 0, 0, "");
  EXPECT_TRUE(host.luaCalls.empty());
  EXPECT_FALSE(p->IsLuaQF());
  SetLuaMsgNpcIndex(nullptr);
  (void)lua;
}

TEST_F(LogonChecks, SaleChecksAnswerOncePerSecond) {
  TPlayObject* p = Member("Ann");
  Give(p, Item(kSwordIdx, 9600001));
  auto bound = Item(kSwordIdx, 9600002);
  // This value marks the item as bound; the check then tells the player in a chat line and sends
  // no code.
  bound->SetAddValue(1, 256);
  Give(p, std::move(bound));
  auto later = Item(kSwordIdx, 9600003);
  // Value 15 holds the Unix time until which the item may not be sold again, here an hour ahead.
  later->SetAddValue(15, static_cast<std::int32_t>(GetUnixTime() + 3600));
  Give(p, std::move(later));
  auto codes = [&] {
    std::vector<std::int64_t> out;
    for (const TSentMsg& m : To(p, SM_CHECKWENDRIXSELLITEM)) out.push_back(m.head.Recog);
    return out;
  };
  // Moves the clock past the interval first, so no check made through this helper is dropped for
  // coming too soon.
  auto check = [&](const std::string& key) {
    clock.Advance(kWendrixCheckMs);
    ClientCheckWendrixSellItem(*p, key);
  };
  check("0_9600001");
  ClientCheckWendrixSellItem(*p, "0_9600001");  // within the second: dropped
  check("0_missing");
  check("0_9600002");  // bound: told, no answer
  check("0_9600003");  // not sellable yet: no answer
  vetoes.clear();
  // The script refuses by setting the player's temporary boolean to false while the label runs;
  // the client then gets -3.
  onLabel = [](TPlayObject* who, const std::string& label) {
    if (label == "@CanWendrixSellItem") who->m_qfTempBoolean = false;
  };
  check("0_9600001");
  // Six requests give three answers: 1 for the sword, -1 for the unknown key and -3 for the
  // script's refusal. The repeated, the bound and the locked ones send no code.
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, -1, -3}));
  EXPECT_TRUE(GotLine(p, "Sword 此物品禁止上架交易行!"));

  // The platform's removal: the client text, then nothing.
  const std::string text = CheckWendrixSellItem(*p, "0_9600001");
  EXPECT_NE(text.find("\"SMakeIndex\":\"0_9600001\""), std::string::npos);
  EXPECT_EQ(p->Bagt().GetItems("0_9600001"), nullptr);
  // The item left the bag with the first call, so the same key now gives empty text and cannot be
  // handed out twice.
  EXPECT_EQ(CheckWendrixSellItem(*p, "0_9600001"), "");
}

// The platform's removal comes well after the client's check: it looks
// again and takes no item the check would refuse now, nor one shown in the
// stall or offered in an open trade; a refused item stays in the bag.
TEST_F(LogonChecks, ThePlatformsRemovalChecksTheItemAgain) {
  // Each case starts from an item that could be sold and changes it in one way, so a refusal has a
  // single cause.
  struct Case {
    const char* name;
    std::function<void(TPlayObject&, TUserItem&)> make;
  };
  const Case cases[] = {
      {"bound since", [](TPlayObject&, TUserItem& it) { it.SetAddValue(1, 256); }},
      {"no trade", [](TPlayObject&, TUserItem& it) { it.SetwIndex(kNoTradeIdx); }},
      {"resale lock not ended",
       [](TPlayObject&, TUserItem& it) { it.SetAddValue(15, static_cast<std::int32_t>(GetUnixTime() + 60)); }},
      {"shown in the stall",
       [](TPlayObject& p, TUserItem& it) {
         TStallInfo e;
         e.sItemGuid = it.FStru.ToAnsiString();
         p.m_StallList.push_back(e);
         // The entry alone does not hold the item back; the stall must also be open, as the last
         // part of this test shows.
         p.TCellCreature::m_boStallFlag = true;
       }},
      {"offered in an open trade",
       [](TPlayObject& p, TUserItem& it) {
         // An item offered in a trade is described by three things together: the open trade, its
         // place in the bag and its id in the trade's list.
         p.m_boDealing = true;
         it.btWhere = kBagWhereDeal;
         p.m_DealItemList.push_back(it.FStru.ToAnsiString());
       }},
  };
  std::int64_t make = 9700000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new seller and number for each case, from 9700001 on, so no stall or trade carries over to
    // the next.
    TPlayObject* p = Member("Seller" + std::to_string(++make));
    Give(p, Item(kSwordIdx, make));
    const std::string key = "0_" + std::to_string(make);
    TUserItem* item = p->Bagt().GetItems(key);
    ASSERT_NE(item, nullptr);
    c.make(*p, *item);
    EXPECT_EQ(CheckWendrixSellItem(*p, key), "");
    // The bag is walked directly, so its lock is held meanwhile. The search compares addresses:
    // the very same object must still be there, not a copy put back.
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    const auto& list = p->Bagt().BagItemList();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == item; }))
        << "still in the bag";
  }
  // Once the stall is closed the item goes.
  TPlayObject* p = Member("Seller" + std::to_string(++make));
  Give(p, Item(kSwordIdx, make));
  const std::string key = "0_" + std::to_string(make);
  TStallInfo e;
  e.sItemGuid = p->Bagt().GetItems(key)->FStru.ToAnsiString();
  // The item is still named in the stall list, but this seller's stall flag was not set, so the
  // removal goes through.
  p->m_StallList.push_back(e);
  EXPECT_NE(CheckWendrixSellItem(*p, key), "");
  EXPECT_EQ(p->Bagt().GetItems(key), nullptr);
}

TEST_F(LogonChecks, PreOrdersGoToTheWorkerWithTheRequester) {
  TPlayObject* p = Member("Ann");
  std::vector<TPreOrderMsg> got;
  // The post function owns the request and frees it on return, so its contents are copied out.
  SetPreOrderPost([&](std::unique_ptr<TPreOrderMsg> r) {
    got.push_back(*r);
    return true;
  });
  ClientPreOrder(*p, R"({"id":5})");
  // On a cross server the order is not posted at all, which is why a single request is expected
  // from two calls.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  ClientPreOrder(*p, "x");
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  SetPreOrderPost(nullptr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sUserID, p->m_sUserID);
  EXPECT_EQ(got[0].sChrName, "Ann");
  // The text reaches the worker unchanged, together with the requester's id and name.
  EXPECT_EQ(got[0].sMsg, R"({"id":5})");
}

// The client's message is the player's party: the worker's lines for the
// pre-order it hands on are throttled as the player's.
TEST_F(LogonChecks, APreOrderOfTheClientsMessageReachesTheWorkerAsThePlayers) {
  // Installs the sale's message rows, so that Operate can lead CM_PREORDER to its handler.
  InstallWendrixSaleRows();
  TPlayObject* p = Member("Ann");
  std::shared_ptr<const TLogParty> party;
  SetPreOrderPost([&](std::unique_ptr<TPreOrderMsg>) {
    // Read inside the post call, while the message is still being handled; the shared pointer
    // keeps the party alive for the checks after Operate has returned.
    party = CurrentLogParty();
    return true;
  });
  TProcessMessage m;
  m.wIdent = CM_PREORDER;
  // The text is not parsed before the post, so even this body gets as far as the worker's request.
  m.sMsg = "not json";
  p->Operate(m);
  SetPreOrderPost(nullptr);
  ASSERT_NE(party, nullptr);
  EXPECT_EQ(party->source, "Ann");
}

}  // namespace
}  // namespace quarn::test
