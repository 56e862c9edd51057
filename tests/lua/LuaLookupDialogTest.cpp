// Player lookup, script answers, map entry, player variables by name and
// the NPC dialogs on real players of two maps of a world thread, read back
// per client socket.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <nlohmann/json.hpp>

#include "engine/user/EngineRegistries.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaWorldKit.h"
#include "monsters/MonManage.h"
#include "player/PlayTimedScript.h"
#include "player/PlayVar.h"

namespace quarn::test {
namespace {

// Base of the tests here, giving them the Lua state's global reader.
class LuaLookupDialogTest : public LuaWorldTest {
 protected:
  // The qualified name is needed: a plain Global(name) would find this method again and call
  // itself without end.
  std::string Global(const char* name) { return LuaStateTest::Global(name); }
};

TEST_F(LuaLookupDialogTest, LookupsFindOnlinePlayersExactly) {
  // The lookups search this list, so the tests decide who is online by filling or clearing it.
  online = {ann, bob, cid};
  Run("a = getplayerbyid('U_Bob') b = getplayerbyname('Cid') c = getplayerbyname('cid') "
      "d = getplayerbyid('') n = #getplayerlst(1, 2) first = getplayerlst()[1]");
  EXPECT_EQ(Global("a"), LuaIdentText(bob->FStru));
  EXPECT_EQ(Global("b"), LuaIdentText(cid->FStru));
  EXPECT_EQ(Global("c"), "<nil>");  // letter case matters
  EXPECT_EQ(Global("d"), "<nil>");
  // The two numbers passed to getplayerlst do not narrow the list: all three players come back, in
  // the order of the online list.
  EXPECT_EQ(Global("n"), "3");
  EXPECT_EQ(Global("first"), LuaIdentText(ann->FStru));
  online.clear();
  Run("t = getplayerlst() n = #t kind = type(t)");
  EXPECT_EQ(Global("n"), "0");
  // With nobody online the script still gets a table, so it can take the length without a nil
  // check.
  EXPECT_EQ(Global("kind"), "table");
}

TEST_F(LuaLookupDialogTest, AnswerFlagsKickAndAntiCheatReports) {
  // The yes or no answer goes through m_qfTempBoolean. Note the direction: allowpaimai with 0 sets
  // it and 1 clears it, while notallowshow sets it with 1 and clears it with 2.
  const struct {
    const char* call;
    bool before, after;
  } rows[] = {
      {"allowpaimai(ann, 0)", false, true},  {"allowpaimai(ann, 1)", true, false},
      {"notallowshow(ann, 1)", false, true}, {"notallowshow(ann, 2)", true, false},
      {"forbidmyshop(ann)", false, true},
  };
  for (const auto& r : rows) {
    // The flag starts at the opposite of the expected answer, so a call that does nothing fails
    // its row.
    ann->m_qfTempBoolean = r.before;
    Run(r.call);
    EXPECT_EQ(ann->m_qfTempBoolean, r.after) << r.call;
  }
  ann->m_boReconnection = true;
  Run("kick(ann)");
  // kick only marks the player: the soft close value becomes 11 and the reconnection flag is
  // cleared.
  EXPECT_EQ(ann->m_boSoftClose.load(), 11);
  EXPECT_FALSE(ann->m_boReconnection.load());

  Run("logincheckent('') sendloginmsg() logincheckent('U_Ann') sendloginmsg('U_Bob')");
  // Four calls give two posts, because an empty account and a missing one are dropped.
  // logincheckent posts with boJson set and sendloginmsg without it.
  ASSERT_EQ(accountCheck.posted.size(), 2u);
  EXPECT_TRUE(accountCheck.posted[0].boJson);
  EXPECT_EQ(accountCheck.posted[0].sParam1, "U_Ann");
  EXPECT_FALSE(accountCheck.posted[1].boJson);
  EXPECT_EQ(accountCheck.posted[1].sParam1, "U_Bob");
  // Without the worker nothing is sent (logged once).
  SetLuaHostWorld({});
  Run("logincheckent('U_Ann')");
  EXPECT_EQ(accountCheck.posted.size(), 2u);
}

TEST_F(LuaLookupDialogTest, PendingMapEntryCancelledThenConfirmedStays) {
  ann->m_nCurrX = 4;
  ann->m_nCurrY = 4;
  // A pending entry is the target map together with the target cell. Ann stands at 4,4 on map A
  // and waits for 6,6 on map B.
  ann->m_DEnvir = mapB.get();
  ann->m_nDMapX = 6;
  ann->m_nDMapY = 6;
  // The order matters: enter_fail drops the target first, so the enter_ok after it has nothing
  // left to carry out and Ann stays where she is. The last call names a player who does not exist.
  Run("a = enter_fail(ann) b = enter_ok(ann) c = enter_ok('77-77')");
  EXPECT_EQ(Global("a"), "<other>");  // true
  EXPECT_EQ(ann->m_PEnvir, mapA.get());
  EXPECT_EQ(ann->m_nCurrX, 4);
  EXPECT_EQ(ann->m_DEnvir, nullptr);
  // This Global shows a boolean as "<other>", so tostring is used to check the real answer.
  // enter_ok answers true even when no entry is pending.
  Run("ok = tostring(enter_ok(ann))");
  EXPECT_EQ(Global("ok"), "true");
}

TEST_F(LuaLookupDialogTest, PlayerVariablesByName) {
  Run("setplaydef(ann, 'P0', 9) setplaydef(ann, 'P5', 12) setplaydef(ann, 'S3', 'x\"y') "
      "setplaydef(ann, 'G1', 4) setplaydef(ann, 'QQ', 4)");
  EXPECT_EQ(ann->Vart().GetVar(0, "P0"), 0);  // number 0 is never written
  // The name maps to a number: P5 is variable 5 and S3 is variable 603.
  EXPECT_EQ(ann->Vart().GetVar(5, "P5"), 12);
  EXPECT_EQ(ann->Vart().GetStringVal(603, "S3"), "x\"y");
  // P0 is set directly here, since setplaydef refuses it. Reading it from Lua works, so only the
  // write is barred.
  ann->Vart().SetVar(0, 3, "P0");
  Run("a = getplaydef(ann, 'P0') b = getplaydef(ann, 's3') c = getplaydef(ann, 'G1') "
      "d = getplaydef(ann, 'QQ') e = getplaydef('77-77', 'P5')");
  EXPECT_EQ(Global("a"), "3");
  // Reading ignores the letter case of the name. G1 and QQ are not the player's variables and give
  // nil, while an unknown player gives "0".
  EXPECT_EQ(Global("b"), "x\"y");
  EXPECT_EQ(Global("c"), "<nil>");
  EXPECT_EQ(Global("d"), "<nil>");
  EXPECT_EQ(Global("e"), "0");
}

TEST_F(LuaLookupDialogTest, PageAndMessageBoxBodies) {
  // The quotes and the line break are there to show that the page's JSON escapes them.
  SetGlobal("t", Utf8ToGbk("你好 \"q\"\nline"));  // texts reach Lua in GBK
  Run("say(ann, t) messagebox(ann, 'Sure?', 'Yes', 'No') messagebox(ann, 'ok', '', '')");
  const auto pages = To(ann, SM_MERCHANTSAY);
  ASSERT_EQ(pages.size(), 1u);
  // The page goes out as plain GBK text, not in the 6-bit coding.
  EXPECT_EQ(GbkToUtf8(pages[0].coded),
            R"({"UserID":"90","index":90,"Name":"Host","sMsg":"你好 \"q\"\nline"})");
  // The player keeps the page with the first box's two button texts, each on its own line. The
  // second box has empty buttons and adds nothing, yet it is still sent to the client.
  EXPECT_EQ(ann->m_NPCSayMsg, "你好 \"q\"\nline\r\nYes\r\nNo");
  EXPECT_EQ(BodiesTo(ann, SM_MENU_OK),
            (std::vector<std::string>{R"({"UserID":"90","newIndex":90,"Msg":"Sure?","Btn1":"Yes","Btn2":"No"})",
                                      R"({"UserID":"90","newIndex":90,"Msg":"ok","Btn1":"","Btn2":""})"}));
  // Bob got nothing: the page went to Ann alone.
  EXPECT_TRUE(To(bob).empty());
}

TEST_F(LuaLookupDialogTest, LinksUpgradeDialogIconsAndButtons) {
  Run("openhyperlink(ann, 0, 1) openhyperlink(ann, 3, 2) openupgradedlg(ann, '   ') openupgradedlg(ann, ' T ') "
      "openwebsite(ann, 'http://a/b?c=\"d\"')");
  const auto links = To(ann, SM_OPENHYPERLINK);
  // Only one link arrives, as number 0 opens nothing. The number travels in Recog and the second
  // argument in Param.
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].head.Recog, 3);
  EXPECT_EQ(links[0].head.Param, 2);
  // A title of blanks opens no dialog; one with text keeps its outer spaces.
  EXPECT_EQ(BodiesTo(ann, SM_OPENITEMBOX),
            std::vector<std::string>{R"({"Title":" T ","Flag":"4","UserID":"U_Ann","Recovery":0})"});
  EXPECT_EQ(BodiesTo(ann, SM_OPENWEB), std::vector<std::string>{R"({"url":"http://a/b?c=\"d\""})"});

  // Slots 10 and -1 lie on either side of the valid range, and neither may mark the icons as
  // changed. Slot 9 is the last one accepted.
  for (const char* slot : {"10", "-1"}) Run(std::string("seticon(ann, ") + slot + ", 3, 'eff', 1, 2, 0, 0, 0)");
  EXPECT_FALSE(ann->m_boUpdateIcons);
  Run("seticon(ann, 9, 3, 'eff', 1, 2, 1, 0, 1)");
  EXPECT_TRUE(ann->m_boUpdateIcons);
  EXPECT_EQ(ann->m_Icons[9].iEffType, 3);
  EXPECT_EQ(ann->m_Icons[9].iFrontOrBack, 1);

  gate.Clear();
  Run("addbutton(ann, 1, 2, '@diyfunc_a') addbutton(ann, 1, 2, '@diyfunc_b') delbutton(ann, 7, 7)");
  // Buttons are kept under index and subid joined by "#", so the second label for 1#2 replaces the
  // first.
  EXPECT_EQ(ann->m_BtnNpcCallList.at("1#2"), "@diyfunc_b");
  const auto buttons = To(ann, SM_BUTTON);
  // The client gets each of the three calls, even the removal of 7#7, which was never added. A
  // removal has Recog 1 and no content.
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].body, R"({"index":1,"subid":2,"content":"@diyfunc_a"})");
  EXPECT_EQ(buttons[2].head.Recog, 1);
  EXPECT_EQ(buttons[2].body, R"({"index":7,"subid":7})");
  Run("delbutton(ann, 1, 2)");
  EXPECT_TRUE(ann->m_BtnNpcCallList.empty());
}

TEST_F(LuaLookupDialogTest, SoundModesReachTheirAudiences) {
  // Each row gives a mode and who must hear it: 0 the player alone, 1 the whole world, 2 Ann and
  // Bob but not Cid. Modes 3 and 4 reach nobody.
  const struct {
    int mode;
    bool ann, bob, cid;
    bool world;
  } rows[] = {
      {0, true, false, false, false}, {1, false, false, false, true}, {2, true, true, false, false},
      {3, false, false, false, false}, {4, false, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    // Both records are emptied for each mode, or the sounds of an earlier row would count again.
    gate.Clear();
    world.clear();
    Run("playsound(ann, 12, 2, " + std::to_string(r.mode) + ")");
    EXPECT_EQ(!To(ann, SM_PLAYSOUND).empty(), r.ann);
    EXPECT_EQ(!To(bob, SM_PLAYSOUND).empty(), r.bob);
    EXPECT_EQ(!To(cid, SM_PLAYSOUND).empty(), r.cid);
    // A sound for the world is noted in this separate list and does not show up at the three
    // clients.
    EXPECT_EQ(world.size(), r.world ? 1u : 0u);
  }
  gate.Clear();
  Run("playsound(ann, 12, 2, 0)");
  EXPECT_EQ(BodiesTo(ann, SM_PLAYSOUND), std::vector<std::string>{R"({"id":12,"playcount":2})"});
}

TEST_F(LuaLookupDialogTest, ClientSwitchesAndTheFashionLook) {
  ann->m_SysVal[0] = 0;
  for (int bit = 0; bit <= 8; ++bit) Run("clientswitch(ann, " + std::to_string(bit) + ", 1)");
  // Bits 0 to 5 add up to 0x3F. The three refused bits send no message either, hence six in all.
  EXPECT_EQ(ann->m_SysVal[0], 0x3Fu);  // bits 6 to 8 are not the script's
  EXPECT_EQ(To(ann, SM_PLAYSETUP).size(), 6u);
  Run("clientswitch(ann, 2, 2)");
  // The value 2 clears bit 2: 0x3F - 4 = 0x3B. The message carries the whole set of bits in Recog
  // and the single switches in its body.
  EXPECT_EQ(ann->m_SysVal[0], 0x3Bu);
  const auto setup = To(ann, SM_PLAYSETUP).back();
  EXPECT_EQ(setup.head.Recog, 0x3B);
  EXPECT_EQ(nlohmann::json::parse(setup.body)["AllowDeal"], 0);

  gate.Clear();
  // Bit 6 holds whether the fashion look is shown. The call compares its number with that 0 or 1,
  // so 2 counts as a change and is sent, but any of the nonzero values used here leaves the bit
  // set.
  ann->m_SysVal[0] = 1u << 6;
  Run("clientshowfashion(ann, 1)");  // already shown: nothing
  EXPECT_TRUE(To(ann, SM_NotifyClientConfig).empty());
  Run("clientshowfashion(ann, 2)");  // differs from 1: sent again, still set
  const auto notes = To(ann, SM_NotifyClientConfig);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].head.Tag, 112);
  EXPECT_EQ(notes[0].head.Series, 1);
  EXPECT_EQ(ann->m_SysVal[0], 1u << 6);
  Run("clientshowfashion(ann, 0)");
  EXPECT_EQ(ann->m_SysVal[0], 0u);
  EXPECT_EQ(To(ann, SM_NotifyClientConfig).back().head.Series, 0);
  // A creature that is no player: the error line.
  kit.log.Clear();
  auto wolf = std::make_unique<TestCreature>(CRET_MON);
  SetGlobal("w", LuaIdentText(wolf->FStru));
  Run("clientswitch(w, 1, 1)");
  EXPECT_TRUE(LogHas("lua.ClientSWITCH;"));
}

// Adds two merchants to the player fixture: Near on map A at 10,10 with index 300 and Far on map B
// at 40,50 with index 301. Host functions find them through the registry set in SetUp.
class LuaMerchantTest : public LuaLookupDialogTest {
 protected:
  void SetUp() override {
    LuaLookupDialogTest::SetUp();
    SetMonsterRegistries(&reg);
    near = AddMerchant("Near", 300, mapA.get(), 10, 10);
    far = AddMerchant("Far", 301, mapB.get(), 40, 50);
  }
  void TearDown() override {
    // The global pointer is cleared before the merchants go, so nothing can reach a destroyed
    // merchant through it. The merchants go before the base fixture's own teardown because they
    // point to its maps.
    SetMonsterRegistries(nullptr);
    merchants.clear();
    LuaLookupDialogTest::TearDown();
  }
  // The vector owns the merchant and the registry gets a plain pointer. Each merchant is allocated
  // on its own, so that pointer stays valid when the vector grows.
  TMerchant* AddMerchant(const std::string& name, std::int32_t idx, TEnvirnoment* map, int x, int y) {
    merchants.push_back(std::make_unique<TMerchant>());
    TMerchant* m = merchants.back().get();
    m->m_sCharName = name;
    m->m_nIdx = idx;
    m->m_sUserID = std::to_string(idx);
    m->m_PEnvir = map;
    m->m_sMapName = map->sMapName;
    m->m_nCurrX = x;
    m->m_nCurrY = y;
    reg.AddMerchant(m);
    return m;
  }
  TEngineRegistries reg;
  std::vector<std::unique_ptr<TMerchant>> merchants;
  TMerchant* near = nullptr;
  TMerchant* far = nullptr;
};

TEST_F(LuaMerchantTest, GuidesAndMovesToMapsNamedInChineseKeepTheirNames) {
  const std::string ownA = mapA->sMapName, ownB = mapB->sMapName;
  // The merchants copied their map's name when they were made and still hold the old one. The new
  // names expected below must therefore come from the maps themselves.
  mapA->sMapName = "比奇";
  mapB->sMapName = "盟重·土城";
  ann->m_nCurrX = 10;
  ann->m_nCurrY = 12;
  // The merchant near: the guide at once, on to the client.
  Run("opennpcshowex(ann, 300, 0, 1)");
  auto q = Queued(ann);
  ASSERT_EQ(q.size(), 1u);
  ASSERT_EQ(q[0].wIdent, RM_MISSACT);
  // Operate handles the queued message and sends the guide on, so the name is checked after both
  // steps.
  On([&] { return ann->Operate(q[0]); });
  const auto guide = BodiesTo(ann, SM_MISSACT);
  ASSERT_EQ(guide.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(guide[0])["mapID"], "比奇");
  // The merchant far: the move to its map as the move's row reads it.
  Run("opennpcshowex(ann, 301, 5, 3)");
  q = Queued(ann);
  ASSERT_GE(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_CDM_MAPMOVE);
  // In the queue the name is still GBK, so the expected text is converted before comparing.
  EXPECT_EQ(q[0].sMsg, Utf8ToGbk("盟重·土城"));
  mapA->sMapName = ownA;
  mapB->sMapName = ownB;
}

TEST_F(LuaMerchantTest, GuidesToMerchantsAndTheMessageTable) {
  ann->m_nCurrX = 10;
  ann->m_nCurrY = 12;
  // Range 0 on the merchant's map: only the guide, at once.
  Run("opennpcshowex(ann, 300, 0, 1)");
  auto q = Queued(ann);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_MISSACT);
  // The guide names the merchant's own cell, 10,10, not the player's 10,12.
  EXPECT_EQ(GbkToUtf8(q[0].sMsg), R"({"mapID":"MapA","x":10,"y":10,"targetType":100,"targetIndex":[300]})");
  // The guide reaches the client as SM_MISSACT.
  On([&] { return ann->Operate(q[0]); });
  EXPECT_EQ(BodiesTo(ann, SM_MISSACT).size(), 1u);
  // Range 0 and the merchant on another map: nothing.
  Run("opennpcshowex(ann, 301, 0, 1)");
  EXPECT_TRUE(Queued(ann).empty());
  // A far merchant: the move first (scattered by the random draw), the guide later.
  SetGameRandomDraws([](std::int32_t n) { return n - 1; });
  Run("opennpcshowex(ann, 301, 5, 3)");
  // The normal draws come back before the ASSERT below, which could leave the test early and pass
  // the fixed draws on to later tests.
  SetGameRandomDraws(nullptr);
  q = Queued(ann);
  ASSERT_GE(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_CDM_MAPMOVE);
  EXPECT_EQ(q[0].nParam1, 42);
  EXPECT_EQ(q[0].nParam2, 52);
  EXPECT_EQ(q[0].nParam3, 1);
  EXPECT_EQ(GbkToUtf8(q[0].sMsg), "MapB");
  for (std::size_t i = 1; i < q.size(); ++i) EXPECT_NE(q[i].wIdent, RM_MISSACT);  // held for 300 ms
  // Both values below 0: the script error line, nothing else.
  kit.log.Clear();
  Run("opennpcshowex(ann, -1, -1, 1) opennpcshow(ann, -1, -1)");
  EXPECT_TRUE(LogHas("Lua Err:OpenNPCShowEx"));
  // The space at the end matters: without it the text would also match the OpenNPCShowEx line.
  EXPECT_TRUE(LogHas("Lua Err:OpenNPCShow "));

  // The message table: twice the same number is the error line.
  kit.log.Clear();
  Run("regnpcmsg(5001, 300) regnpcmsg(5002, 999)");
  EXPECT_EQ(reg.GetNPCIdxByMsgID(5001), 300);
  // No merchant has index 999, so 5002 is not entered and reads as 0. A number already entered
  // keeps its first merchant, 300.
  EXPECT_EQ(reg.GetNPCIdxByMsgID(5002), 0);
  Run("regnpcmsg(5001, 301)");
  EXPECT_EQ(reg.GetNPCIdxByMsgID(5001), 300);
  EXPECT_TRUE(LogHas("lua.RegNPCMsg;"));
}

TEST_F(LuaLookupDialogTest, ProgressBarCompletesOrBreaksOff) {
  FakeScriptHost host;
  FakeNpc function{"function"};
  // The labels run on this NPC, and the host records them in gotos.
  host.function = &function;
  Run("showprogressbardlg(ann, 2, '@done', 'at %d% and d% now', 1, '@fail', 7)");
  EXPECT_TRUE(ann->m_boJump);
  EXPECT_EQ(ann->m_btNoDisJump, 7);
  // In the text sent, "%d%" becomes "%d%%", while the later "d%" has no "%d" before its sign and
  // stays as it is.
  EXPECT_EQ(BodiesTo(ann, SM_STARTOPENBOX),
            std::vector<std::string>{R"({"msg":"at %d%% and d% now","time":2,"dis":1})"});
  // No time has passed yet, so the bar neither finishes nor breaks off. After 3000 ms the 2
  // seconds are over and the success label runs.
  On([&] { RunProgressBar(*ann); });
  EXPECT_TRUE(host.gotos.empty());
  clock.Advance(3000);
  On([&] { RunProgressBar(*ann); });
  EXPECT_EQ(host.gotos, std::vector<std::string>{"@done"});
  EXPECT_FALSE(ann->m_boJump);
  // Interrupted by a move.
  Run("showprogressbardlg(ann, 5, '@done', '%d s', 1, '@fail', 0)");
  // One step is enough to break the bar off. The clock has not moved, so the failure label comes
  // from the changed position and not from the time.
  ann->m_nCurrX += 1;
  On([&] { RunProgressBar(*ann); });
  EXPECT_EQ(host.gotos.back(), "@fail");
  EXPECT_FALSE(ann->m_boJump);
}

}  // namespace
}  // namespace quarn::test
