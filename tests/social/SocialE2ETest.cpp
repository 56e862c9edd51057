// Groups and trading end to end over loopback: the gate double and the
// login doubles around the real links, the real user engine, player
// factory and world thread. Two clients form a group, chat in it and see
// the member list; two clients trade twelve items and gold, and the
// quitting saves hold what changed hands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/directory/PlayerDirectory.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayE2EKit.h"
#include "social/GroupMgr.h"
#include "social/SocialParts.h"
#include "social/SocialWorld.h"

namespace quarn::test {
namespace {

// These two numbers are used both as item indexes in the tables and on the wire. Gold is also the
// money type: SetUp stores 1 in nDealGoldTypeId, and the saves keep type 1 in MoneyArr slot 0,
// hence the "- 1" in the checks.
constexpr int kSocialSword = 3001;
constexpr int kSocialGold = 1;

// Adds the social pieces to the end-to-end fixture. The globals set here point at members of the
// fixture, so each one is cleared again before the member it points at goes away.
class SocialE2E : public PlayE2EFixture {
 protected:
  // The item tables, directory, group manager and social parts are in place before the base SetUp
  // runs, so whatever it starts finds them.
  void SetUp() override {
    auto t = std::make_unique<TItemTables>();
    for (auto [idx, name, mode] : {std::tuple{kSocialSword, "Sword", 5}, std::tuple{kSocialGold, "金币", 41}}) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = name;
      d->StdMode = static_cast<std::uint16_t>(mode);
      d->Weight = 1;
      t->m_ItemList.add(std::move(d));
    }
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    SetPlayerDirectory(&spd);
    groups = std::make_unique<TGroupMgr>();
    G_GroupMgr = groups.get();
    InstallSocialParts();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.dwDealOKTime = 0;  // no waiting between the last change and the confirm
      c.nDealGoldTypeId = kSocialGold;
    });
    PlayE2EFixture::SetUp();
    TSocialWorld w;
    // The lookup reads `users` when it is called, not when it is installed, and answers null both
    // without an engine and for an id that is not found.
    w.PlayerById = [this](const std::string& id) -> TPlayObject* {
      IEnginePlayer* e = users ? users->GetPlayObject(id) : nullptr;
      return e ? e->AsPlayObject() : nullptr;
    };
    SetSocialWorld(std::move(w));
  }
  // The global pointer is cleared before the manager is freed, so it never dangles. The empty
  // TSocialWorld drops the lambda that captured this fixture.
  void AfterWorldStopped() override {
    G_GroupMgr = nullptr;
    groups.reset();
    SetSocialWorld(TSocialWorld{});
    SetPlayerDirectory(nullptr);
  }
  // The base teardown goes first, so the item tables remain reachable while it runs. The confirm
  // delay is global configuration and would otherwise stay 0 for later tests.
  void TearDown() override {
    PlayE2EFixture::TearDown();
    SetItemManager(nullptr);
    g_DataConfig.Modify([](TGameConfig& c) { c.dwDealOKTime = 1000; });
  }
  // Sends a message whose meaning lies in Recog, such as a gold amount or a lock state. nLength
  // counts the encoded text, not the plain text.
  void SendR(std::int32_t socket, std::int32_t ident, std::int32_t recog, const std::string& text = {}) {
    TDefaultMessage h{};
    h.Ident = ident;
    h.Recog = recog;
    std::string coded = EncodeString(text);
    h.nLength = static_cast<std::int32_t>(coded.size());
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, coded));
  }
  int CountOf(std::int32_t s, std::int32_t ident) {
    int n = 0;
    for (const E2eMsg& m : got[s]) n += m.head.Ident == ident;
    return n;
  }
  // Counts over everything the socket has received so far and is content with more than n. Needed
  // where an earlier message of the same ident would already satisfy AwaitIdent.
  bool AwaitCount(std::int32_t s, std::int32_t ident, int n) {
    return Await(s, [&](const std::vector<E2eMsg>& v) {
      return std::count_if(v.begin(), v.end(), [&](const E2eMsg& m) { return m.head.Ident == ident; }) >= n;
    });
  }
  // The ident and the text part must match in the same message; the part may stand anywhere in its
  // text.
  bool AwaitText(std::int32_t s, std::int32_t ident, const std::string& part) {
    return Await(s, [&](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) {
        return m.head.Ident == ident && m.text.find(part) != std::string::npos;
      });
    });
  }
  // The bag of a saved record: the make indexes of its items.
  static std::vector<std::int64_t> SavedBag(const THumData& d) {
    // The bag is not a plain field of the record: it is unpacked from AppendString first. Empty
    // slots are skipped, so the result may be shorter than Count().
    THumanDBExtObj ext;
    ext.Initiailize();
    ext.ReadString(d.AppendString, true);
    std::vector<std::int64_t> out;
    for (int i = 0; i < ext.BagItems.Count(); ++i)
      if (const TUserItem* it = ext.BagItems.At<TUserItem>(i)) out.push_back(it->GetMakeIndex());
    return out;
  }

  TItemMagange mgr;
  TSPDMgr spd;
  std::unique_ptr<TGroupMgr> groups;
};

TEST_F(SocialE2E, TwoClientsFormAGroupChatInItAndSeeTheMembers) {
  TPlayObject* a = Enter(1, E2eRecord("u1", "acc1", "Alice", 5, 5), 7);
  TPlayObject* b = Enter(2, E2eRecord("u2", "acc2", "Bob", 6, 5), 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Player state is changed through OnWorld, not directly from the test thread. The OR keeps the
  // other bits of the value.
  OnWorld([&] { b->m_SysVal[0] |= 1; });  // Bob takes group invitations
  SendClient(1, CM_CREATEGROUP, "");
  ASSERT_TRUE(AwaitIdent(1, SM_CREATEGROUP_OK));
  SendClient(1, CM_GROUPINVITE, R"({"userId":"u2"})");
  ASSERT_TRUE(AwaitIdent(2, SM_GROUPINVITE));
  const auto inv = nlohmann::json::parse(Find(2, SM_GROUPINVITE)->text);
  // The group goes by its creator's user id, which is why Bob's agreement below sends "u1" back.
  EXPECT_EQ(inv["GroupId"], "u1");
  EXPECT_EQ(inv["bMaster"], true);
  SendClient(2, CM_AGREEGROUPINVITE, "u1");
  for (std::int32_t s : {1, 2}) {
    // A list with one member may come first, so the wait is for a list of two. Text that does not
    // parse gives a discarded value of size 1 and is passed over without an exception.
    ASSERT_TRUE(Await(s, [](const std::vector<E2eMsg>& v) {
      for (const E2eMsg& m : v)
        if (m.head.Ident == SM_GROUPMEMBERS && nlohmann::json::parse(m.text, nullptr, false).size() == 2) return true;
      return false;
    })) << "socket " << s;
  }
  // A group chat line reaches the other member.
  OnWorld([&] { a->SendGroupText("hello group", 0, true, false); });
  ASSERT_TRUE(AwaitText(2, SM_HEAR, "hello group"));
}

TEST_F(SocialE2E, TwoClientsTradeTwelveItemsAndGoldAndTheSavesHoldThem) {
  TPlayObject* a = Enter(1, E2eRecord("u1", "acc1", "Alice", 5, 5), 7);
  TPlayObject* b = Enter(2, E2eRecord("u2", "acc2", "Bob", 6, 5), 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::vector<std::string> keys;
  OnWorld([&] {
    for (int i = 0; i < 12; ++i) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kSocialSword);
      // Gives the numbers 4000100 to 4000111. The second argument becomes the prefix of the string
      // key, as in "1_4000100", and the client names items by that key.
      it->ResetMakeIndex(4000100 + i, 1);
      it->SetDura(1000);
      it->DuraMax = 1000;
      keys.push_back(it->GetsMakeIndex());
      ASSERT_TRUE(a->Bagt().AddItemEx(it));
    }
    ASSERT_TRUE(b->ChangeMoney(kSocialGold, '+', 1000, 0, "test", false));
  });
  SendClient(1, CM_DEALSTART, "u2");
  ASSERT_TRUE(AwaitIdent(2, SM_DEALSTART));
  SendClient(2, CM_DEALTRY, "u1");
  ASSERT_TRUE(AwaitIdent(1, SM_DEALMENU));
  ASSERT_TRUE(AwaitIdent(2, SM_DEALMENU));
  EXPECT_EQ(Find(1, SM_DEALMENU)->text, R"({"UserID":"u2","UserName":"Bob"})");
  EXPECT_EQ(Find(2, SM_DEALMENU)->text, R"({"UserID":"u1","UserName":"Alice"})");
  // All twelve offers must have reached Bob before the gold and the locks follow.
  for (const std::string& k : keys) SendClient(1, CM_DEALADDITEM_NEW, R"({"SMakeIndex":")" + k + R"("})");
  ASSERT_TRUE(AwaitCount(2, SM_DEALREMOTEADDITEM, 12));
  // The partner sees the item as offered (where 101).
  EXPECT_EQ(Find(2, SM_DEALREMOTEADDITEM)->text,
            R"({"makeindex":4000100,"Index":3001,"dura":1000,"duramax":1000,"Count":1,)"
            R"("State":"|0|1|2|3|4|5|6|7|8|","SMakeIndex":"1_4000100","values":[],"where":101,"overlap":0,)"
            R"("AddValues":[],"ExtendInfo":"{}","ExAbil":"","BindInfo":"","ColorMask":""})");
  // Recog carries the amount: 600 of Bob's 1000.
  SendR(2, CM_DEALCHGGOLD, 600);
  ASSERT_TRUE(AwaitIdent(1, SM_DEALREMOTECHGGOLD));
  SendR(1, CM_DEALLOCK, 1);
  ASSERT_TRUE(AwaitIdent(2, SM_DEALLOCK));
  EXPECT_EQ(Find(2, SM_DEALLOCK)->text, R"({"uid":"u1","status":1})");
  SendR(2, CM_DEALLOCK, 1);
  // Alice's own lock already brought her one SM_DEALLOCK, so only the second shows that Bob has
  // locked too.
  ASSERT_TRUE(AwaitCount(1, SM_DEALLOCK, 2));
  // The first confirm only tells the partner; the trade completes when the second side confirms as
  // well.
  SendClient(1, CM_DEALEND, "");
  ASSERT_TRUE(AwaitText(2, SM_SYSMESSAGE, "对方已经确认交易了."));
  SendClient(2, CM_DEALEND, "");
  ASSERT_TRUE(AwaitIdent(1, SM_DEALSUCCESS));
  ASSERT_TRUE(AwaitIdent(2, SM_DEALSUCCESS));
  // Both leave; the quitting saves hold the swapped items and the money.
  gate.SendFrame(GM_CLOSE, 1);
  gate.SendFrame(GM_CLOSE, 2);
  ASSERT_TRUE(E2eWait([&] { return db.QuitSaveCount("u1") == 1 && db.QuitSaveCount("u2") == 1; }));
  THumData sa, sb;
  ASSERT_TRUE(db.SavedRecord("u1", sa));
  ASSERT_TRUE(db.SavedRecord("u2", sb));
  // An empty bag for Alice shows that the items moved and were not copied.
  EXPECT_TRUE(SavedBag(sa).empty());
  std::vector<std::int64_t> bag = SavedBag(sb);
  // Sorted because the order in the bag is not part of what is tested.
  std::sort(bag.begin(), bag.end());
  ASSERT_EQ(bag.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bag[static_cast<std::size_t>(i)], 4000100 + i);
  // Bob started with 1000 and gave 600, which leaves him 400.
  EXPECT_EQ(sa.MoneyArr[kSocialGold - 1], 600u);
  EXPECT_EQ(sb.MoneyArr[kSocialGold - 1], 400u);
}

}  // namespace
}  // namespace quarn::test
