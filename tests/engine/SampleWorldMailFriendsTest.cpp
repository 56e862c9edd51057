// Mail and the friend list in the running sample server: a waiting mail is
// noticed at log-on, listed and its attachment taken into the bag; an item
// picked up into a bag that has become full arrives as mail; two clients
// become friends and, after a restart, find each other in the list.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class SampleWorldMailFriends : public SampleWorldE2E {
 protected:
  // One statement on the server's game database file; the first column of
  // the first row ("<none>" without one).
  std::string Db(const std::string& sql) {
    return GameDbText(world.dir.path(), sql);
  }
  bool GotOn(std::int32_t socket, std::int32_t ident, const std::string& text = {}) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.socket == socket && m.head.Ident == ident && m.text.find(text) != std::string::npos;
      });
    });
  }
  bool Leave(std::int32_t socket, const std::string& uid) {
    const int saves = world.db.QuitSaveCount(uid);
    gate.SendFrame(GM_CLOSE, socket);
    return WaitUntil([&] { return world.db.QuitSaveCount(uid) > saves; });
  }
  static bool StopServer(ServerProcess& server) {
    server.Signal(SIGTERM);
    int status = -1;
    return server.WaitExit(status, 120s) && status == 0;
  }
};

TEST_F(SampleWorldMailFriends, AWaitingMailIsNoticedListedAndTaken) {
  // Two mails wait for the character before the start: gold in the entry
  // form, and three potions as one whole item (the platform's kind).
  const std::string insert =
      "INSERT INTO Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, Deleted) "
      "VALUES ";
  ASSERT_EQ(Db(insert + "(1, 'u1', 'system', 'gold', 'for you', '[{\"Index\":1,\"Count\":500}]', "
                        "'2026-01-01 00:00:00', 0, 0, 0)"),
            "<none>");
  ASSERT_EQ(Db(insert + "(9999, 'u1', 'platform', 'potions', '', '[{\"Index\":2,\"makeindex\":4000001,"
                        "\"SMakeIndex\":\"1_4000001\",\"dura\":1,\"duramax\":1,\"overlap\":3}]', "
                        "'2026-01-02 00:00:00', 0, 0, 0)"),
            "<none>");
  const std::string potions = Db("SELECT Id FROM Tbl_Mail WHERE Type = 9999");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(21, 21)) << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_NEWMAIL)) << Dump() << world.Logs();
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
  const std::string list = Last(SM_QUERYMAIL)->text;
  EXPECT_LT(list.find("\"sLable\":\"potions\""), list.find("\"sLable\":\"gold\"")) << list;  // newest first
  SendClient(CM_GETMAILITEM, 1, std::stoi(potions), 0, "");
  ASSERT_TRUE(AwaitIdent(SM_MAILGETITEM)) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_MAILGETITEM)->head.Recog, 1);
  EXPECT_EQ(Last(SM_MAILGETITEM)->head.Param, std::stoi(potions));
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump();
  SendClient(CM_GETMAILITEM, 2, 0, 0, "");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(),
                       [](const WorldMsg& m) { return m.head.Ident == SM_MAILGETITEM && m.head.Recog == 2; });
  })) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return Db("SELECT COUNT(*) FROM Tbl_Mail WHERE RecvFlag = 1") == "2"; }));
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  for (const char* missing : {"no mail worker", "SendMail2 (an item that found no room", "map events",
                              "g_MailConfig", "mail request"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

// The sample's bag holds 42 entries; the iron ore (cfg_item.xls, an item
// number, not a currency one) is the item that goes into the mail.
constexpr int kBagMailBagSize = 42;
constexpr int kBagMailOreIndex = 100;

// A bag one ore and 41 potions full, each its own entry (server 1).
void FillBagWithOreAndPotions(THumData& r) {
  THumanDBExtObj ext;
  for (int i = 0; i < kBagMailBagSize; ++i) {
    auto item = std::make_unique<TUserItem>();
    item->SetwIndex(i == 0 ? kBagMailOreIndex : kPotionIndex);
    item->ResetMakeIndex(5000001 + i, 1);
    ext.BagItems.Add(std::move(item));
  }
  r.AppendString = ext.asstring(true);
}

TEST_F(SampleWorldMailFriends, AnItemPickedUpIntoAFullBagArrivesAsMailAndIsTakenOnceThereIsRoom) {
  // Operators turn the bag-full mail on; a pick-up hook of the ore hands
  // out a potion first, so that the bag is full when the ore comes.
  world.dir.Write("!Setup.txt", "[Setup]\r\nBagAddSendMail=1\r\n");
  const std::string qfunction = "Envir/Market_Def/QFunction-0.txt";
  world.dir.Write(qfunction, "\xEF\xBB\xBF" + world.dir.Read(qfunction) +
                                 "[@pickupitemfront100]\r\n#ACT\r\nGIVE 金创药 1\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(21, 21, &FillBagWithOreAndPotions)) << world.Logs();
  auto drop = [&](std::int64_t makeIndex) {
    SendClient(CM_DROPITEM, 0, 1, 0, "{\"ItemName\":\"\",\"SMakeIndex\":\"1_" + std::to_string(makeIndex) + "\"}");
  };
  // The ore goes down (one free entry), and is picked up again.
  drop(5000001);
  ASSERT_TRUE(AwaitIdent(SM_DROPITEM_SUCCESS_New)) << Dump() << world.Logs();
  ASSERT_TRUE(Await(Shown("铁矿", 21, 21))) << Dump();
  GroundItem ore;
  for (const WorldMsg& m : got)
    for (const GroundItem& g : ShownItems(m))
      if (g.name == "铁矿") ore = g;
  ASSERT_NE(ore.id, 0) << Dump();
  int x = 21, y = 21;
  while (x != ore.x || y != ore.y) {
    const int dx = (ore.x > x) - (ore.x < x), dy = (ore.y > y) - (ore.y < y);
    ASSERT_TRUE(Step(x + dx, y + dy, DirOf(dx, dy))) << Dump();
    x += dx;
    y += dy;
  }
  TDefaultMessage pick{};
  pick.Ident = CM_PICKUP;
  pick.Param = x;
  pick.Tag = y;
  const std::string id = EncodeString(std::to_string(ore.id));
  pick.nLength = static_cast<std::int32_t>(id.size());
  gate.SendFrame(GM_DATA, sock, GateDouble::DataBody(pick, id));
  // The hook's potion filled the bag: the ore became mail 310, noticed.
  ASSERT_TRUE(AwaitIdent(SM_NEWMAIL)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Db("SELECT COUNT(*) FROM Tbl_Mail WHERE Type = 310") == "1"; }))
      << world.Logs();
  EXPECT_EQ(Last(SM_PICKUP_FAIL), nullptr) << Dump();
  const std::string mailId = Db("SELECT Id FROM Tbl_Mail WHERE Type = 310");
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
  const std::string list = Last(SM_QUERYMAIL)->text;
  EXPECT_NE(list.find("\"Index\":" + std::to_string(kBagMailOreIndex)), std::string::npos) << list;
  EXPECT_NE(list.find("背包已满"), std::string::npos) << list;
  // Room for it: a potion goes down, and the ore comes out of the mail.
  drop(5000002);
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Ident == SM_DROPITEM_SUCCESS_New; }) == 2;
  })) << Dump() << world.Logs();
  SendClient(CM_GETMAILITEM, 1, std::stoi(mailId), 0, "");
  ASSERT_TRUE(AwaitIdent(SM_MAILGETITEM)) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_MAILGETITEM)->head.Recog, 1);
  EXPECT_EQ(Last(SM_MAILGETITEM)->head.Param, std::stoi(mailId));
  ASSERT_TRUE(GotOn(sock, SM_ADDITEM, "\"Index\":" + std::to_string(kBagMailOreIndex)))
      << Db("SELECT Item FROM Tbl_Mail WHERE Type = 310") << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return Db("SELECT RecvFlag FROM Tbl_Mail WHERE Type = 310") == "1"; }));
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << Dump() << world.Logs();
  int ores = 0;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->GetwIndex() == kBagMailOreIndex) ++ores;
  EXPECT_EQ(ores, 1) << "bag entries: " << ext.BagItems.Count();
  EXPECT_EQ(ext.BagItems.Count(), kBagMailBagSize);
  const std::string logs = world.Logs();
  for (const char* missing :
       {"no mail worker", "no mail sender", "SendMail2 (an item that found no room", "was not sent", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

TEST_F(SampleWorldMailFriends, FriendsFindEachOtherAfterARestart) {
  std::int32_t hero = 0, mate = 0;
  {
    std::optional<ServerProcess> server;
    ASSERT_TRUE(StartWorld(server));
    ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 20, 22, 21)) << world.Logs();
    mate = sock;
    ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 21, 21)) << world.Logs();
    hero = sock;
    SendClient(CM_ADDFRIEND, 0, 0, 0, "{\"UserId\":\"u2\",\"Name\":\"\"}");
    ASSERT_TRUE(GotOn(mate, SM_VITFRIEND, "Hero")) << Dump() << world.Logs();
    sock = mate;
    SendClient(CM_AGREEFRIEND, 0, 0, 0, "{\"Name\":\"Hero\"}");
    ASSERT_TRUE(GotOn(hero, SM_AGREEFRIEND, "Mate")) << Dump() << world.Logs();
    ASSERT_TRUE(GotOn(mate, SM_QUERYFRIEND, "Hero")) << Dump();
    ASSERT_TRUE(Leave(mate, "u2"));
    ASSERT_TRUE(Leave(hero, "u1"));
    ASSERT_TRUE(StopServer(*server)) << world.Logs();
  }
  EXPECT_EQ(Db("SELECT COUNT(*) FROM TBL_FRIEND"), "2");
  got.clear();
  gate.Close();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 9, 1, 21, 21)) << world.Logs();
  // The list is loaded shortly after the log-on: ask until it holds the friend.
  bool found = false;
  for (int i = 0; i < 20 && !found; ++i) {
    SendClient(CM_QUERYFRIEND, 0, 0, 0, "");
    found = Await(
        [&](const std::vector<WorldMsg>& v) {
          return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
            return m.head.Ident == SM_QUERYFRIEND && m.text.find("\"UserId\":\"u2\"") != std::string::npos;
          });
        },
        1000);
  }
  EXPECT_TRUE(found) << Dump() << world.Logs();
  ASSERT_TRUE(StopServer(*server)) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
