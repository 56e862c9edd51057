// The market in the running sample server: the shop row of cfg_store.xls
// is shown and bought (gold taken, the potion in the bag, or by mail when
// the bag is full), and a stall is opened in the safe zone, seen by another
// client, viewed and bought from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

// The sample's bag holds 42 entries.
constexpr int kMarketBagSize = 42;

// Helpers for the market tests. They tie each received message to one client's socket, because the
// stall test has two clients connected at once, and they judge the outcome from the saved
// character records and the game database as well as from the messages.
class SampleWorldMarket : public SampleWorldE2E {
 protected:
  std::string Db(const std::string& sql) {
    return GameDbText(world.dir.path(), sql);
  }
  // Waits until a message for this socket has the given ident and contains the text. The default
  // empty text is found in every string, so leaving it out matches on the ident alone.
  bool GotOn(std::int32_t socket, std::int32_t ident, const std::string& text = {}) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.To(socket) && m.head.Ident == ident && m.text.find(text) != std::string::npos;
      });
    });
  }
  // Closes the client's connection and returns the record saved on quitting. The save count is
  // read before the close goes out; read afterwards, it could already include the new save and the
  // wait would never see it rise. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value, so after a failure the caller still gets a record and carries
  // on.
  THumData Leave(std::int32_t socket, const std::string& uid) {
    const int saves = world.db.QuitSaveCount(uid);
    gate.SendFrame(GM_CLOSE, socket);
    EXPECT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount(uid) > saves; })) << uid;
    THumData saved;
    EXPECT_TRUE(world.db.SavedRecord(uid, saved)) << uid;
    return saved;
  }
  // Counts potions, not bag entries: a stack adds its overlap, and an overlap below 1 still counts
  // as one potion. So one entry of overlap 3 gives 3. A bag string that does not decode gives -1,
  // which keeps it apart from an empty bag's 0.
  static int Potions(const THumData& r) {
    THumanDBExtObj ext;
    if (ext.Fromstring(r.AppendString, true) == 0) return -1;
    int n = 0;
    for (int i = 0; i < ext.BagItems.Count(); ++i)
      if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->GetwIndex() == kPotionIndex)
        n += std::max(it->GetnOverLap(), 1);
    return n;
  }
  void ExpectCleanLog() {
    const std::string logs = world.Logs();
    for (const char* missing : {"LoadPaimaiItem", "main-loop job", "no mail sender", "was not stored", "脚本错误"})
      EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
  }
};

TEST_F(SampleWorldMarket, TheShopRowIsShownAndBought) {
  // Set before Enter, so that the character comes into the world already holding the gold.
  editRecord = [](THumData& r) { r.MoneyArr[0] = 1000; };  // gold
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  SendClient(CM_GETSHOP, 1, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_SHOPITEM)) << Dump() << world.Logs();
  const std::string page = Last(SM_SHOPITEM)->text;
  EXPECT_EQ(Last(SM_SHOPITEM)->head.Recog, 1);
  EXPECT_NE(page.find("\"Index\":1"), std::string::npos) << page;
  EXPECT_NE(page.find("\"Id\":2"), std::string::npos) << page;
  EXPECT_NE(page.find("\"Price\":100"), std::string::npos) << page;
  SendClient(CM_BUYSHOPITEM, 1, 3, 0, "");
  ASSERT_TRUE(GotOn(sock, SM_ADDITEM, "\"Index\":2")) << Dump() << world.Logs();
  const THumData saved = Leave(sock, "u1");
  // Three potions at 100 each: 1000 - 300 = 700.
  EXPECT_EQ(saved.MoneyArr[0], 700u);
  EXPECT_EQ(Potions(saved), 3);
  ExpectCleanLog();
}

TEST_F(SampleWorldMarket, APurchaseIntoAFullBagArrivesByMail) {
  editRecord = [](THumData& r) {
    r.MoneyArr[0] = 1000;
    THumanDBExtObj ext;
    // Each entry gets its own make index, 6000001 to 6000042, so the potions fill all 42 entries
    // and the purchase finds no free one.
    for (int i = 0; i < kMarketBagSize; ++i) {
      auto item = std::make_unique<TUserItem>();
      item->SetwIndex(kPotionIndex);
      item->ResetMakeIndex(6000001 + i, 1);
      ext.BagItems.Add(std::move(item));
    }
    r.AppendString = ext.asstring(true);
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  SendClient(CM_BUYSHOPITEM, 1, 2, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_NEWMAIL)) << Dump() << world.Logs();
  // The row is polled for, so the test does not depend on it being readable the moment the client
  // is notified. The count of exactly 1 also makes the next query, which reads a single row,
  // unambiguous.
  ASSERT_TRUE(WaitUntil([&] { return Db("SELECT COUNT(*) FROM Tbl_Mail WHERE Lable = '商城购买'") == "1"; }))
      << world.Logs();
  const std::string item = Db("SELECT Item FROM Tbl_Mail WHERE Lable = '商城购买'");
  EXPECT_NE(item.find("\"Count\":2"), std::string::npos) << item;
  EXPECT_NE(item.find("\"Index\":2"), std::string::npos) << item;
  EXPECT_EQ(Last(SM_ADDITEM), nullptr) << Dump();
  const THumData saved = Leave(sock, "u1");
  // Two potions at 100 each are paid for although they went to the mail: 1000 - 200 = 800. The bag
  // still holds its 42.
  EXPECT_EQ(saved.MoneyArr[0], 800u);
  EXPECT_EQ(Potions(saved), kMarketBagSize);
  ExpectCleanLog();
}

TEST_F(SampleWorldMarket, AStallIsSeenViewedAndBoughtFrom) {
  // Stalls are allowed on the town map; gold pays, 5 % stays as the fee.
  world.dir.Write("Envir/Mapinfo.txt", "[0 Town] ALLOWUSEMYSHOP\r\n");
  // Both files must be written before StartWorld, so that the server finds them when it starts.
  world.dir.Write("!Setup.txt", "[Setup]\r\nBaiTanRate=5\r\nBaiTanMoneyType=1\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 20, 21, 21, PotionsInTheBag(7000001, 4))) << world.Logs();
  // SendClient speaks for the client in sock, and each EnterAs puts its own socket there. The
  // seller's is kept now, before the second log-on replaces it; later steps switch sock to choose
  // who acts.
  const std::int32_t seller = sock;
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 22, 21, [](THumData& r) { r.MoneyArr[0] = 1500; })) << world.Logs();
  const std::int32_t buyer = sock;
  // Each sees the other before the stall opens.
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) { return m.socket == seller && IsDescAt(m, 22, 21); });
  })) << Dump();
  sock = seller;
  SendClient(CM_OPENSTALL, 0, 0, 0,
             R"({"name":"Potions","items":[{"SMakeIndex":"1_7000001","goldtype":1,"price":1000}]})");
  // Waiting on the buyer's socket is what shows that the stall is seen by a client other than its
  // owner.
  ASSERT_TRUE(GotOn(buyer, SM_OPENSTALL, "\"open\":1")) << Dump() << world.Logs();
  sock = buyer;
  SendClient(CM_CLICKSTALL, 0, 0, 0, R"({"userid":"u2"})");
  ASSERT_TRUE(GotOn(buyer, SM_USERSTALL, "\"name\":\"Potions\"")) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_USERSTALL)->text.find("\"price\":1000"), std::string::npos) << Last(SM_USERSTALL)->text;
  SendClient(CM_USERBUYSTALLITEM, 0, 0, 0, R"({"userid":"u2","items":{"SMakeIndex":"1_7000001"}})");
  ASSERT_TRUE(GotOn(buyer, SM_ADDITEM, "\"Index\":2")) << Dump() << world.Logs();
  // The last item went: the stall closes for everyone around.
  ASSERT_TRUE(GotOn(buyer, SM_OPENSTALL, "\"open\":0")) << Dump() << world.Logs();
  const THumData bought = Leave(buyer, "u1");
  // The price is for the whole entry, not for each potion: 1500 - 1000 = 500 buys all four.
  EXPECT_EQ(bought.MoneyArr[0], 500u);
  EXPECT_EQ(Potions(bought), 4);
  const THumData sold = Leave(seller, "u2");
  // The seller receives the price less the 5 % fee: 1000 - 50 = 950.
  EXPECT_EQ(sold.MoneyArr[0], 950u);
  // Exactly 0 means that the seller's bag decoded and holds no potion, since an unreadable one
  // would give -1.
  EXPECT_EQ(Potions(sold), 0);
  ExpectCleanLog();
}

}  // namespace
}  // namespace quarn::test
