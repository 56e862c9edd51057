// Mail moves across two stores, killed between their steps: a mail a
// script's player paid for, and a mail's attachment taken into the bag.
// The character record goes first and notes the move; the mail table's
// step follows only once the database server has stored that record (its
// acknowledgement), and the record's next load settles a move the kill
// left open. Each case stops the server in both places and once more after
// the settlement (a repeat), and finds the gold once.
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class SampleWorldMoveMail : public SampleWorldKill {
 protected:
  // The grocer's page that takes 300 gold and mails them to `recipient`.
  void PaidMailPage(const std::string& recipient) {
    const std::string grocer = "Envir/Market_Def/Grocer-0.txt";
    std::string script = world.dir.Read(grocer);
    const std::string link = "<建会寄礼/@guildmail>";
    ASSERT_NE(script.find(link), std::string::npos);
    script.insert(script.find(link) + link.size(), "  <寄金币/@paidmail>");
    world.dir.Write(grocer, script + "\r\n[@paidmail]\r\n#ACT\r\nTAKE 金币 " + std::to_string(kMovedGold) +
                                "\r\nSENDMAILEX " + recipient + " 1 金币 寄来的金币 1#" +
                                std::to_string(kMovedGold) + "\r\n#SAY\r\n已寄出。\r\n");
  }
  // Runs the page; true once the script answered.
  bool SendPaidMail() {
    std::int32_t npc = 0;
    if (!AwaitNpcAt(18, 22, "杂货商", npc)) return false;
    const std::string index = std::to_string(npc);
    const auto says = [&] {
      return std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_MERCHANTSAY; });
    };
    const auto before = says();
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    if (!Await([&](const std::vector<WorldMsg>&) { return says() > before; })) return false;
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@paidmail\"}");
    return Await([&](const std::vector<WorldMsg>&) { return says() > before + 1; });
  }
  static bool NotesAMove(const THumData& r) {
    THumanDBExtObj ext;
    return !r.AppendString.empty() && ext.Fromstring(r.AppendString, true) > 0 &&
           ext.AttrJson.find("\"_moves\"") != std::string::npos;
  }
  std::string MailsTo(const std::string& user) {
    return Db("SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = '" + user + "'");
  }
  std::string MailTaken(const std::string& id) { return Db("SELECT RecvFlag FROM Tbl_Mail WHERE Id = " + id); }
};

// The sender's record never reaches the database server: no mail is
// written. Its record is stored but the acknowledgement never comes: no
// mail is written either, and the record's next load writes it. A load
// after that (the note outlived its step) writes nothing more.
TEST_F(SampleWorldMoveMail, APaidMailIsWrittenOnceItsSendersRecordIsStored) {
  const std::string recipient = "recipient0000001";
  PaidMailPage(recipient);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; }))
      << world.Logs();

  // The record is lost on its way: the gold stays with it, no mail.
  const int swallowed = world.db.SwallowedCount();
  world.db.SetSwallow(true);
  ASSERT_TRUE(SendPaidMail()) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.SwallowedCount() > swallowed; })) << world.Logs();
  std::this_thread::sleep_for(500ms);  // the old order wrote the mail on the worker's next tick
  EXPECT_EQ(MailedGold(), 0u) << "a mail was written for a record never stored";
  Kill(server);
  world.db.SetSwallow(false);
  EXPECT_EQ(Gold(Record("u1")), kStartGold);
  EXPECT_EQ(Gold(Record("u1")) + MailedGold(), kStartGold);

  // The record is stored, its acknowledgement held: still no mail.
  ASSERT_TRUE(Restart(server));
  // (Nothing of the first server was stored: the same record comes again.)
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; }))
      << world.Logs();
  world.db.SetAckSaves(false);
  ASSERT_TRUE(SendPaidMail()) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Gold(r) == kStartGold - kMovedGold; }))
      << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(MailedGold(), 0u) << "the mail was written before the sender's record was acknowledged";
  EXPECT_TRUE(NotesAMove(Record("u1")));
  Kill(server);
  world.db.SetAckSaves(true);

  // The record's next load writes the mail from its note.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 80, 20, 20)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return MailedGold() == kMovedGold; })) << world.Logs();
  EXPECT_EQ(Gold(Record("u1")) + MailedGold(), kStartGold);
  // Killed before any save drops the note: the next load finds the mail's
  // key and writes nothing more.
  Kill(server);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 120, 20, 20)) << world.Logs();
  const int saves = world.db.QuitSaveCount("u1");
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; })) << world.Logs();
  EXPECT_EQ(MailsTo(recipient), "1");
  EXPECT_EQ(Gold(Record("u1")) + MailedGold(), kStartGold);
}

// A mail's attachment taken by a record that is never stored stays in the
// mail; taken by a record stored without an acknowledgement, its row stays
// waiting until that record's next load marks it; a take of the same mail
// after that load gives nothing.
TEST_F(SampleWorldMoveMail, AnAttachmentIsTakenOnceItsTakersRecordIsStored) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, "
                          "RecvFlag, Deleted) VALUES (1, 'u2', 's', 't', 'm', '[{\"Count\":300,\"Index\":1}]', '', 0, "
                          "0, 0)"}));
  const std::string id = Db("SELECT Id FROM Tbl_Mail WHERE UserID = 'u2'");
  ASSERT_NE(id, "<none>");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 1, 21, 21)) << world.Logs();

  // The taker's record is lost on its way: the attachment still waits.
  const int swallowed = world.db.SwallowedCount();
  world.db.SetSwallow(true);
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  ASSERT_TRUE(WaitUntil([&] { return world.db.SwallowedCount() > swallowed; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(MailTaken(id), "0") << "the row was marked taken before the taker's record was stored";
  Kill(server);
  world.db.SetSwallow(false);
  EXPECT_EQ(Gold(Record("u2")) + MailedGold(), kMovedGold);

  // Stored, not acknowledged: the row still waits, and the record notes
  // the take; its next load marks the row.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 40, 21, 21)) << world.Logs();
  world.db.SetAckSaves(false);
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  ASSERT_TRUE(AwaitSave("u2", [](const THumData& r) { return Gold(r) == kMovedGold; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(MailTaken(id), "0") << "the row was marked taken before the taker's record was acknowledged";
  EXPECT_TRUE(NotesAMove(Record("u2")));
  Kill(server);
  world.db.SetAckSaves(true);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 80, 21, 21)) << world.Logs();
  // Asked for again at once: the record notes the take, nothing more comes.
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  ASSERT_TRUE(WaitUntil([&] { return MailTaken(id) == "1"; })) << world.Logs();
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
  const int saves = world.db.QuitSaveCount("u2");
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u2") > saves; })) << world.Logs();
  EXPECT_EQ(Gold(Record("u2")), kMovedGold);
  EXPECT_EQ(MailedGold(), 0u);
  EXPECT_FALSE(NotesAMove(Record("u2")));
}

// A shop purchase the full bag cannot hold comes whole by mail: the price
// leaves the buyer's record, noted, and the goods' mail is written once
// that record is stored. Lost on its way: no mail, the price kept; stored
// without its acknowledgement: no mail until the next load, once.
TEST_F(SampleWorldMoveMail, AShopPurchaseByMailIsWrittenOnceItsBuyersRecordIsStored) {
  constexpr int kBagSize = 42;  // the sample's bag
  constexpr std::uint64_t kGold = 1000, kPrice = 200;  // two potions of 100
  auto full = [](THumData& r) {
    r.MoneyArr[0] = kGold;
    THumanDBExtObj ext;
    for (int i = 0; i < kBagSize; ++i) {
      auto item = std::make_unique<TUserItem>();
      item->SetwIndex(kPotionIndex);
      item->ResetMakeIndex(6100001 + i, 1);
      ext.BagItems.Add(std::move(item));
    }
    r.AppendString = ext.asstring(true);
  };
  auto mails = [&] { return std::stoi(Db("SELECT COUNT(*) FROM Tbl_Mail WHERE Lable = '商城购买'")); };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, full)) << world.Logs();

  const int swallowed = world.db.SwallowedCount();
  world.db.SetSwallow(true);
  SendClient(CM_BUYSHOPITEM, 1, 2, 0, "");
  // (The old order wrote the mail on the worker's next tick and the record
  // with the periodic save.)
  ASSERT_TRUE(WaitUntil([&] { return world.db.SwallowedCount() > swallowed || mails() > 0; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(mails(), 0) << "the goods were mailed for a record never stored";
  Kill(server);
  world.db.SetSwallow(false);
  EXPECT_EQ(Gold(Record("u1")), kGold);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 20, 20, full)) << world.Logs();
  world.db.SetAckSaves(false);
  SendClient(CM_BUYSHOPITEM, 1, 2, 0, "");
  ASSERT_TRUE(WaitUntil([&] { return Gold(Record("u1")) == kGold - kPrice || mails() > 0; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(mails(), 0) << "the goods were mailed before the buyer's record was acknowledged";
  Kill(server);
  world.db.SetAckSaves(true);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 80, 20, 20)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return mails() == 1; })) << world.Logs();
  Kill(server);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 120, 20, 20)) << world.Logs();
  const int saves = world.db.QuitSaveCount("u1");
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; })) << world.Logs();
  EXPECT_EQ(mails(), 1);
  EXPECT_EQ(Gold(Record("u1")), kGold - kPrice);
}

}  // namespace
}  // namespace quarn::test
