// The sample's Lua merchant: its "main" runs the grocer's text-script page
// through callscript and sends the player walking to the grocer (gotonow).
// A click on it brings the grocer's page (SM_MERCHANTSAY) and the walk
// order (SM_SETAUTOFINDPATH to 18:22).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldLua = SampleWorldE2E;

bool LuaSampleAbilOf(const WorldMsg& m, TAbilNet& out) {
  if (m.head.Ident != SM_ABILITY) return false;
  const std::string bytes = m.raw.size() == sizeof out ? m.raw : DecodeBytes(m.raw);
  if (bytes.size() != sizeof out) return false;
  std::memcpy(&out, bytes.data(), sizeof out);
  return true;
}

TEST_F(SampleWorldLua, TheLuaMerchantShowsTheGrocersPageAndWalksThePlayer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + std::to_string(merchant) + "}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    bool page = false, walk = false;
    for (const WorldMsg& m : v) {
      page = page || (m.head.Ident == SM_MERCHANTSAY && m.text.find("@prices") != std::string::npos);
      walk = walk || (m.head.Ident == SM_SETAUTOFINDPATH && m.head.Param == 18 && m.head.Tag == 22);
    }
    return page && walk;
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("File not Exist"), std::string::npos) << logs;
}

// "@luagift" gives three potions through giveitem, "@luaback" takes two
// back through takeitem: the client sees them added and removed, and the
// quitting save holds the one left.
TEST_F(SampleWorldLua, TheLuaMerchantGivesAndTakesBackPotions) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  auto count = [](const std::vector<WorldMsg>& v, std::int32_t ident) {
    return std::count_if(v.begin(), v.end(), [ident](const WorldMsg& m) { return m.head.Ident == ident; });
  };
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luagift\"}");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return count(v, SM_ADDITEM) >= 3; }))
      << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luaback\"}");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return count(v, SM_DELITEM_NEW) >= 2; }))
      << Dump() << world.Logs();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  std::int64_t potions = 0;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->GetwIndex() == kPotionIndex)
      potions += it->GetnOverLap() < 1 ? 1 : it->GetnOverLap();
  EXPECT_EQ(potions, 1) << "bag entries: " << ext.BagItems.Count();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

// The merchant's main also shows its own page (plain GBK JSON), gives a
// button and asks a question; the button's "@diyfunc_" label runs only for
// the index and sub-id it was given under.
TEST_F(SampleWorldLua, TheLuaMerchantsPageButtonAndQuestion) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + std::to_string(merchant) + "}");
  // The page (plain GBK JSON), the button and the question, with the
  // merchant's identity text (m_sUserID) and its index (104, cfg_npclist).
  ASSERT_EQ(merchant, 104);
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    int n = 0;
    for (const WorldMsg& m : v)
      n += (m.head.Ident == SM_BUTTON || m.head.Ident == SM_MENU_OK ||
            (m.head.Ident == SM_MERCHANTSAY && m.raw.find("Lua merchant") != std::string::npos))
               ? 1
               : 0;
    return n >= 3;
  })) << Dump() << world.Logs();
  std::string page, button, question;
  for (const WorldMsg& m : got) {
    if (m.head.Ident == SM_MERCHANTSAY && m.raw.find("Lua merchant") != std::string::npos) page = m.raw;
    if (m.head.Ident == SM_BUTTON) button = m.text;
    if (m.head.Ident == SM_MENU_OK) question = m.text;
  }
  const auto q = nlohmann::json::parse(question, nullptr, false);
  ASSERT_TRUE(q.is_object()) << question;
  const std::string uid = q.value("UserID", std::string());
  EXPECT_FALSE(uid.empty());
  EXPECT_EQ(question, R"({"UserID":")" + uid + R"(","newIndex":104,"Msg":"Visit the grocer?","Btn1":"Yes","Btn2":""})");
  EXPECT_EQ(page, Utf8ToGbk(R"({"UserID":")" + uid + R"(","index":104,"Name":"卢阿商人","sMsg":"Lua merchant: fresh goods at the grocer's. <Greet/@diyfunc_greet> <Gift/@luagift> <Take back/@luaback> <Train/@luaskill> <Note/@luanote> <Level up/@luatrain> <Slave/@luaslave> <Move/@luamove> <Pet/@luapet>"})"));
  EXPECT_EQ(button, R"({"index":104,"subid":1,"content":"@diyfunc_greet"})");
  auto greetings = [](const std::vector<WorldMsg>& v) {
    int n = 0;
    for (const WorldMsg& m : v)
      n += m.head.Ident == SM_SYSMESSAGE && m.text.find("greets you") != std::string::npos ? 1 : 0;
    return n;
  };
  // A sub-id the player was not given: refused. Then the given one runs.
  SendClient(CM_CLICKNEWBUTTON, 0, 0, 0, R"({"index":104,"subid":2,"Act":"@diyfunc_greet"})");
  SendClient(CM_CLICKNEWBUTTON, 0, 0, 0, R"({"index":104,"subid":1,"Act":"@diyfunc_greet"})");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return greetings(v) >= 1; })) << Dump() << world.Logs();
  EXPECT_EQ(greetings(got), 1) << Dump();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

// "@luanote" counts in a server-wide value and the merchant's INI file
// (through the INI cache) and tells the player; the file holds the count
// after the stop.
TEST_F(SampleWorldLua, TheLuaMerchantKeepsANoteInAGlobalAndItsIniFile) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  auto noted = [](const std::string& want) {
    return [want](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_SYSMESSAGE && m.text.find(want) != std::string::npos;
      });
    };
  };
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luanote\"}");
  ASSERT_TRUE(Await(noted("Lua note: visit 1"))) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luanote\"}");
  ASSERT_TRUE(Await(noted("Lua note: visit 2"))) << Dump() << world.Logs();

  server->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->WaitExit(status, std::chrono::seconds(60))) << world.Logs();
  TIniDoc ini;
  ASSERT_TRUE(ini.LoadFile((world.dir.path() / "Envir" / "Market_Def" / "LuaNote.ini").string())) << world.Logs();
  EXPECT_EQ(ini.ReadString("Visits", "count", ""), "2");
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

// "@luatrain" gives 1000 experience (changeexp; the level 5 player needs
// 500) and 7 armour for ten minutes (changehumability): the client gets an
// ability record with the higher level and, after the player's next run,
// one with the armour.
TEST_F(SampleWorldLua, TheLuaMerchantTrainsThePlayer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_ABILITY)) << Dump();
  TAbilNet before{};
  for (const WorldMsg& m : got) LuaSampleAbilOf(m, before);
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  const std::size_t mark = got.size();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luatrain\"}");
  bool levelled = false, armoured = false;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (std::size_t i = mark; i < v.size(); ++i) {
      TAbilNet a{};
      if (!LuaSampleAbilOf(v[i], a)) continue;
      levelled = levelled || a.level > before.level;
      armoured = armoured || a.ac1 >= before.ac1 + 7;
    }
    return levelled && armoured;
  })) << "level " << levelled << " armour " << armoured << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

// "@luamove" moves the player (mapmove to 22:24), makes a scarecrow beside
// it (genmon at 23:24) and starts player timer 110, whose "@OnTimer110" on
// the manager NPC sends a centre line a second later.
TEST_F(SampleWorldLua, TheLuaMerchantMovesThePlayerMakesAScarecrowAndStartsATimer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luamove\"}");
  const std::string line = "\"Msg\":\"LuaTimerLine\"";
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    bool moved = false, scarecrow = false, timed = false;
    for (const WorldMsg& m : v) {
      moved = moved || (m.head.Ident == SM_SPACEMOVE_SHOW && m.head.Param == 22 && m.head.Tag == 24);
      scarecrow = scarecrow || (IsMonsterAt(m, 23, 24) && DescName(m) == "稻草人");
      timed = timed || (m.head.Ident == SM_SYSMESSAGE && m.text.find(line) != std::string::npos);
    }
    return moved && scarecrow && timed;
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
