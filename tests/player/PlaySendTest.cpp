// The sending layer read back from the gate output: the system line's
// JSON, the hero's lines to its master, players that send nothing, and the
// ground records of the view grids.
#include <nlohmann/json.hpp>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "engine/EngineSettings.h"
#include "engine/MsgManage.h"
#include "engine/RefMsgBodies.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/CellObject.h"
#include "world/maps/EnvirServices.h"
#include "items/ItemsTestSupport.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "foundation/records/UserItem.h"
#include "items/hints/MsgHintMgr.h"
#include "magic/buff/Buff.h"
#include "player/PlayerParts.h"
#include "player/items/PlayMoney.h"
#include "world/MapTestKit.h"

namespace quarn::test {
namespace {

using PlaySend = PlayerTest;

struct SysMsgCase {
  const char* text;
  int color;
  int type;
  std::int32_t mt;
  bool prefix;
  const char* wantJson;  // empty: nothing sent
};

TEST_F(PlaySend, SysMsgJson) {
  const TGameConfig& c = *g_DataConfig.Get();
  auto json = [&](const std::string& msg, int fc, int bc, int mt) {
    nlohmann::ordered_json j;
    j["Msg"] = msg;
    if (mt > 0) j["mt"] = mt;
    j["FColor"] = fc;
    j["BColor"] = bc;
    return j.dump();
  };
  const std::string red = json("hello", c.btRedMsgFColor, c.btRedMsgBColor, 0);
  const std::string green = json("hello", c.btGreenMsgFColor, c.btGreenMsgBColor, 0);
  const std::string blue = json("hello", c.btBlueMsgFColor, c.btBlueMsgBColor, 3);
  const std::string white = json("hello", c.btRedMsgFColor, c.btRedMsgBColor, 0);
  const std::string hinted = json(c.sHintMsgPreFix + "hello", c.btRedMsgFColor, c.btRedMsgBColor, 0);
  const std::string sayNoPrefix = json("hello", c.btRedMsgFColor, c.btRedMsgBColor, 0);
  const SysMsgCase cases[] = {
      {"hello", c_Red, t_Hint, 0, false, red.c_str()},
      {"hello", c_Green, t_Hint, 0, false, green.c_str()},
      {"hello", c_Blue, t_Hint, 3, false, blue.c_str()},
      {"hello", c_White, t_Hint, 0, false, white.c_str()},
      {"hello", c_Red, t_Hint, 0, true, hinted.c_str()},
      {"hello", c_Red, t_Say, 0, true, sayNoPrefix.c_str()},
      {"", c_Red, t_Hint, 0, false, ""},
      {"  \t\r\n", c_Red, t_Hint, 0, false, ""},
  };
  TPlayObject* p = MakePlayer();
  for (const SysMsgCase& k : cases) {
    SCOPED_TRACE(k.text);
    g_DataConfig.Modify([&](TGameConfig& g) { g.boShowPreFixMsg = k.prefix; });
    gate.Clear();
    p->SysMsgEx(k.text, k.color, k.type, k.mt);
    auto sent = gate.Sent();
    if (std::string(k.wantJson).empty()) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.Ident, SM_SYSMESSAGE);
    EXPECT_EQ(sent[0].body, k.wantJson);
  }
  g_DataConfig.Modify([&](TGameConfig& g) { g.boShowPreFixMsg = false; });
}

TEST_F(PlaySend, AHerosLinesReachItsMaster) {
  TPlayObject* master = MakePlayer("Master");
  TPlayObject* hero = MakePlayer("Hero");
  hero->m_nType = CRET_HERO;
  hero->SetConnection(-1, 0, 0);
  hero->m_Master = master;
  hero->SysMsg(std::string("you are hurt"), c_Red, t_Hint);
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  auto j = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(j["Msg"], "(英雄)you are hurt");
  // A hero without a live master says nothing.
  gate.Clear();
  hero->m_Master = nullptr;
  hero->SysMsg(std::string("alone"), c_Red, t_Hint);
  EXPECT_TRUE(gate.Sent().empty());
}

TEST_F(PlaySend, PlayersWithoutAClientSendNothing) {
  TPlayObject* bare = MakePlayer("None", true);
  bare->SysMsg(std::string("x"), c_Red, t_Hint);
  bare->SendDefMessage(SM_HEAR, 0, 0, 0, 0, "x");
  TPlayObject* unconnected = MakePlayer("Nobody");
  unconnected->SetConnection(-1, 0, 0);
  unconnected->SysMsg(std::string("x"), c_Red, t_Hint);
  TPlayObject* dummy = MakePlayer("Dummy");
  dummy->m_boDummyObject = true;
  dummy->SysMsg(std::string("x"), c_Red, t_Hint);
  EXPECT_TRUE(gate.Sent().empty());
  // The connected player's frame carries its own head values.
  TPlayObject* p = MakePlayer();
  p->SendDefMessage(SM_HEAR, 5, 6, 7, 8, "said");
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_HEAR);
  EXPECT_EQ(sent[0].head.Recog, 5);
  EXPECT_EQ(sent[0].head.Series, 8);
  EXPECT_EQ(sent[0].body, "said");
}

// The recharge broadcast: the loaded configuration goes to a connected
// player's client as it stands; nothing while none is loaded, and nothing
// to dummies.
TEST_F(PlaySend, TheRechargeConfigurationReachesConnectedClients) {
  TPlayObject* p = MakePlayer();
  TPlayObject* dummy = MakePlayer("Dummy");
  dummy->m_boDummyObject = true;
  SetRechargeConfig("");
  p->SendReChargeConfig();
  EXPECT_TRUE(gate.Sent().empty());
  const std::string cfg = "[{\"id\":\"1\",\"money\":\"6\",\"name\":\"充值\"}]";
  SetRechargeConfig(cfg);
  p->SendReChargeConfig();
  dummy->SendReChargeConfig();
  SetRechargeConfig("");
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_RECHARGECONFIG);
  EXPECT_EQ(sent[0].body, cfg);
}

// RM_ADJUST_BONUS, which the bonus commands, script actions, Lua and a
// master's graduation queue, tells the client the new points.
TEST_F(PlaySend, AttributePointChangesReachTheClient) {
  InstallPlayerCore();
  TPlayObject* p = MakePlayer();
  p->m_nBonusPoint = 12;
  p->m_BonusAbil.DC = 3;
  p->m_BonusAbil.Speed = 2;
  TProcessMessage m;
  m.wIdent = RM_ADJUST_BONUS;
  p->Operate(m);
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_ADJUST_BONUS);
  EXPECT_EQ(sent[0].head.Recog, 12);
  EXPECT_EQ(sent[0].body, R"({"BonusPoint":12,"DC":3,"MC":0,"SC":0,"AC":0,"MAC":0,"HP":0,"MP":0,"Hit":0,"Speed":2,"X2":0})");
  // A player without a client is told nothing.
  gate.Clear();
  TPlayObject* dummy = MakePlayer("Dummy");
  dummy->m_boDummyObject = true;
  dummy->Operate(m);
  EXPECT_TRUE(gate.Sent().empty());
}

// A creature pulled by a seizing spell is named to the client by its
// number and identity text, never by its address in this process.
TEST_F(PlaySend, ASeizedCreaturesMoveNamesItByItsNumber) {
  InstallPlayerCore();
  TPlayObject* p = MakePlayer();
  TPlayObject* moved = MakePlayer("Moved");
  TProcessMessage m;
  m.wIdent = RM_SeizeDragonMove;
  m.BaseObject = moved;
  m.nParam2 = 7;
  m.nParam3 = 8;
  m.nParam4 = 3;
  p->Operate(m);
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_SeizeDragonMove);
  EXPECT_EQ(sent[0].head.Recog, moved->m_nIdx);
  EXPECT_EQ(sent[0].head.Param, 7);
  EXPECT_EQ(sent[0].head.Tag, 8);
  EXPECT_EQ(sent[0].head.Series, 3);
  EXPECT_EQ(sent[0].body, moved->m_sUserID);
}

// A creature coming into view is drawn as it is (standing, dead, bones)
// from its description record; a ghost is not shown; one leaving the view
// is named by its identity.
// A hint for the players around goes out as an area message: its text
// reaches the viewers' clients converted once, whatever its letters.
TEST_F(PlaySend, HintsForThePlayersAroundKeepTheirText) {
  test::TItemsEnv env;
  test::WriteSheetFile(env.Data() / "cfg_MsgHint.xls",
                       {{test::S("//id")},
                        test::Cells({{0, test::N(3)}, {1, test::N(1)}, {4, test::N(2)}, {6, test::S("周围")}})});
  TMsgHintMgr hints;
  ASSERT_GT(hints.LoadConfig(), 0);
  SetMsgHint(&hints);
  auto map = MakeOpenMap(20, 20, "T");
  WorkerThread w;  // runs the map; the test's own thread is another
  map->m_ehr = &w;
  TPlayObject* p = MakePlayer("Speaker");
  p->m_PEnvir = map.get();
  for (const std::string text : {"hello", "周围的朋友们好", "装备·强化成功！"}) {
    SCOPED_TRACE(text);
    // Sent off the map's thread: the area message waits in the player's
    // own queue, built as its viewers will get it.
    p->SysMsgHint(3, text);
    std::vector<std::string> heard;
    w.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (p->Msg().GetMessage(m, 1, other)) {
        if (m.wIdent != RM_THR_REFMSG) continue;
        std::unique_ptr<TProcessMessage> rec(reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1)));
        TDefaultMessage head;
        std::string body;
        if (rec && BuildRefClientMsg(*rec, *p, TEngineLinkSettings{}, head, body) && head.Ident == SM_HEAR)
          heard.push_back(nlohmann::json::parse(DeCodeString(body), nullptr, false).value("Msg", std::string()));
      }
    });
    EXPECT_EQ(heard, std::vector<std::string>{text});
  }
  p->m_PEnvir = nullptr;
  SetMsgHint(nullptr);
}

// A player that enters the world or jumps onto another map learns the
// map's weather at once, not at its next change.
TEST_F(PlaySend, ThePlayerLearnsItsMapsWeatherOnEntryAndAfterAJump) {
  SetWorldPlayerLiveness(nullptr);  // a player made here is live by its marker
  auto map = MakeOpenMap(20, 20, "T");
  map->m_WeatherTick = {0, 5, 0, 7};
  TPlayObject* p = MakePlayer("Walker");
  p->m_PEnvir = map.get();
  auto weather = [&] {
    std::vector<std::string> out;
    for (const TSentMsg& m : gate.Sent()) {
      if (m.head.Ident != SM_WEATHEREFFECT) continue;
      EXPECT_EQ(m.head.Recog, 4);
      out.push_back(m.body);
    }
    return out;
  };
  gate.Clear();
  static_cast<IWorldPlayer*>(p)->NotifyWeather();  // the player manager's entry step
  EXPECT_EQ(weather(), std::vector<std::string>{"0,1,0,1"});
  gate.Clear();
  p->AfterMapEntered();
  EXPECT_EQ(weather(), std::vector<std::string>{"0,1,0,1"});
  bool nameLine = false;
  for (const TSentMsg& m : gate.Sent()) nameLine = nameLine || m.head.Ident == SM_USERNAME;
  EXPECT_TRUE(nameLine);
  p->m_PEnvir = nullptr;
}

TEST_F(PlaySend, AppearAndDisappearDrawTheOtherCreatureAsItIs) {
  TPlayObject* p = MakePlayer("Viewer");
  TPlayObject* o = MakePlayer("Other");
  o->m_nCurrX = 12;
  o->m_nCurrY = 34;
  o->m_btDirection = 5;
  struct Case {
    bool dead, skeleton, ghost;
    std::int32_t want;  // 0: nothing sent
  };
  const Case cases[] = {{false, false, false, SM_TURN},
                        {true, false, false, SM_DEATH},
                        {true, true, false, SM_SKELETON},
                        {false, false, true, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.want);
    o->m_boDeath = k.dead;
    o->m_boSkeleton = k.skeleton;
    o->m_boGhost = k.ghost;
    gate.Clear();
    p->SMAppear(o);
    auto sent = gate.Sent();
    if (k.want == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.Ident, k.want);
    EXPECT_EQ(sent[0].head.Param, 12);
    EXPECT_EQ(sent[0].head.Tag, 34);
    EXPECT_EQ(sent[0].head.Series, 5);
    const std::string& rec = sent[0].coded;  // the record as its bytes
    EXPECT_EQ(sent[0].head.nLength, 1818);
    ASSERT_EQ(rec.size(), 1818u);
    EXPECT_EQ(rec.substr(1, static_cast<std::uint8_t>(rec[0])), o->m_sUserID);
    EXPECT_EQ(rec[53], 1);  // a player
  }
  // Nothing about itself.
  o->m_boGhost = false;
  gate.Clear();
  p->SMAppear(p);
  EXPECT_TRUE(gate.Sent().empty());
  p->SMDispear(o);
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_DISAPPEAR);
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["UserID"], o->m_sUserID);
}

// A stealth cast's turn message redraws the caster and sends each viewer
// the caster's buff list with the fading entry last; other turns redraw
// only.
TEST_F(PlaySend, AStealthTurnSendsTheCastersBuffListWithTheFadingEntry) {
  InstallPlayerCore();
  TPlayObject* p = MakePlayer("Viewer");
  TPlayObject* o = MakePlayer("Caster");
  o->SetBuff(std::make_unique<TBuff>(o));
  o->m_wStatusTimeArr[STATE_DEFENCEUP] = 5000;
  o->m_nCurrX = 12;
  o->m_nCurrY = 34;
  struct Case {
    const char* text;
    bool buffList;
  } cases[] = {{"RM_TURN#101", true}, {"", false}, {"Caster", false}, {"RM_TURN#1011", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    gate.Clear();
    TProcessMessage m;
    m.wIdent = RM_TURN;
    m.BaseObject = o;
    m.wParam = 5;
    m.nParam1 = 12;
    m.nParam2 = 34;
    m.sMsg = k.text;
    p->Operate(m);
    auto sent = gate.Sent();
    ASSERT_EQ(sent.size(), k.buffList ? 2u : 1u);
    EXPECT_EQ(sent[0].head.Ident, SM_TURN);
    EXPECT_EQ(sent[0].head.Recog, o->m_nIdx);
    if (!k.buffList) continue;
    EXPECT_EQ(sent[1].head.Ident, SM_BUFF);
    EXPECT_EQ(sent[1].head.Recog, 0);
    EXPECT_EQ(sent[1].head.Param, 0);
    const nlohmann::json list = nlohmann::json::parse(sent[1].body);
    EXPECT_EQ(list["UserID"], o->m_sUserID);
    EXPECT_EQ(list["buff"], nlohmann::json::parse(R"([{"id":9,"param":1,"time":5},{"id":101,"time":1}])"));
  }
}

TEST(PlayGround, ItemShowRecordFromTheRegisteredBuilder) {
  TPlayObject::RegisterEnvirSenders();
  TCellItem item;
  item.nID = 0x0102030405060708LL;
  item.Name = "金币";
  item.Looks = 112;
  item.Count = 3;
  item.MapCellX = 300;
  item.MapCellY = 301;
  std::string out;
  EnvirServices().SMItemShow(nullptr, &item, out);
  EnvirServices().SMItemShow(nullptr, &item, out);
  const std::size_t slash = out.find('/');
  ASSERT_NE(slash, std::string::npos);
  EXPECT_EQ(out.substr(0, slash), out.substr(slash + 1));
  std::string rec = DecodeBytes(out.substr(0, slash));
  ASSERT_EQ(rec.size(), 208u);
  auto u = [&](std::size_t at, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(rec[at + i])) << (8 * i);
    return v;
  };
  EXPECT_EQ(u(0, 8), 0x0102030405060708ULL);
  EXPECT_EQ(u(12, 2), 300u);
  EXPECT_EQ(u(14, 2), 301u);
  EXPECT_EQ(u(16, 1), 4u);  // "金币" is four GBK bytes
  EXPECT_EQ(rec.substr(17, 4), Utf8ToGbk("金币"));
  EXPECT_EQ(u(76, 4), 112u);
  EXPECT_EQ(u(136, 4), 3u);
  // The hide record and the coding of the joined list.
  std::string hide;
  EnvirServices().SMItemDispear(nullptr, &item, hide);
  std::string h = DecodeBytes(hide);
  ASSERT_EQ(h.size(), 16u);
  EXPECT_EQ(EnvirServices().EncodeString("abc"), EncodeString("abc"));
}

// The instance's part of the show record: definition, custom name,
// excellence, make index, stack count, class, owner and free pick-up time.
TEST_F(PlaySend, ItemShowRecordCarriesTheInstance) {
  TItemMagange mgr;
  auto t = std::make_unique<TItemTables>();
  for (auto [idx, mode] : {std::pair{300, 5}, std::pair{301, 41}}) {
    auto d = std::make_unique<TItem>();
    d->nIdx = idx;
    d->Name = "item" + std::to_string(idx);
    d->StdMode = static_cast<std::uint16_t>(mode);
    t->m_ItemList.add(std::move(d));
  }
  mgr.Publish(std::move(t));
  SetItemManager(&mgr);
  TPlayObject::RegisterEnvirSenders();
  TPlayObject* owner = MakePlayer("Owner");
  struct Case {
    const char* what;
    std::int32_t wIndex;
    bool custom, excellent, ghostOwner;
    const char* name;
    std::uint32_t color, jipin, count, stdMode;
    const char* of;
  };
  const Case cases[] = {
      {"plain", 300, false, false, false, "item300", 9, 0, 7, 5, "U_Owner"},
      {"counted on the ground", 301, false, false, false, "item300", 9, 0, 3, 41, "U_Owner"},
      {"custom name, excellent", 300, true, true, false, "Named", 245, 1, 7, 5, "U_Owner"},
      {"owner a ghost", 300, false, false, true, "item300", 9, 0, 7, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCellItem item;
    item.nID = 77;
    item.Name = "item300";
    item.Looks = 112;
    item.Count = 3;
    item.nColor = 9;
    item.iDropType = 2;
    item.nFreePickTime = 1700000123;
    item.OfBaseObject = owner;
    owner->m_boGhost = c.ghostOwner;
    item.ItemObj = std::make_unique<TUserItem>();
    item.ItemObj->SetwIndex(c.wIndex);
    item.ItemObj->SetMakeIndex(123456);
    item.ItemObj->SetsMakeIndex("S1-123456");
    item.ItemObj->SetnOverLap(7);
    if (c.custom) {
      item.ItemObj->SetSGName("Named");
      item.ItemObj->SetValue(19, 1);
    }
    if (c.excellent) item.ItemObj->SetValue(1, 5);
    std::string out;
    EnvirServices().SMItemShow(nullptr, &item, out);
    const std::string rec = DecodeBytes(out);
    ASSERT_EQ(rec.size(), 208u);
    auto u = [&](std::size_t at, std::size_t n) {
      std::uint64_t v = 0;
      for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(rec[at + i])) << (8 * i);
      return v;
    };
    auto text = [&](std::size_t at) { return rec.substr(at + 1, static_cast<std::uint8_t>(rec[at])); };
    EXPECT_EQ(u(8, 4), static_cast<std::uint64_t>(c.wIndex));
    EXPECT_EQ(text(16), c.name);
    EXPECT_EQ(u(68, 4), c.color);
    EXPECT_EQ(u(72, 1), c.jipin);
    EXPECT_EQ(u(73, 1), 2u);
    EXPECT_EQ(u(76, 4), 112u);
    EXPECT_EQ(text(80), c.of);
    EXPECT_EQ(u(132, 4), 123456u);
    EXPECT_EQ(u(136, 4), c.count);
    EXPECT_EQ(u(140, 2), c.stdMode);
    EXPECT_EQ(u(144, 8), 1700000123u);
    EXPECT_EQ(text(152), "S1-123456");
  }
  owner->m_boGhost = false;
  SetItemManager(nullptr);
}

}  // namespace
}  // namespace quarn::test
