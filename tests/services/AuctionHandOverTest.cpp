// Items the auction list gives (a withdrawal, a buy-out, a won lot) to a
// player who leaves: handed over while the player is online and taken
// into its leaving save before its thread got to the hand-over, or handed
// over once it is gone (offline, or its leaving save already taken): the
// item ends in the saved record or in one mail, never in both or neither;
// the request again moves nothing.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/records/DBRequests.h"
#include "player/items/ItemHandKit.h"
#include "services/AuctionListSupport.h"
#include "social/SocialWorld.h"
#include "social/market/AuctionHandlers.h"
#include "support/CaptureLog.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// The character saves: for each, the make indexes in the player's bag
// and warehouse list as the record was built from them.
class BagAtSave final : public IWorldSubsystems {
 public:
  explicit BagAtSave(std::function<std::set<std::string>(const std::string&)> items) : m_items(std::move(items)) {
    SetWorldSubsystems(this);
  }
  ~BagAtSave() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    saves.push_back({rcd->sUserID, rcd->Quit, m_items(rcd->sUserID)});
  }
  struct TSave {
    std::string user;
    bool quit = false;
    std::set<std::string> items;
  };
  std::vector<TSave> saves;

 private:
  std::function<std::set<std::string>(const std::string&)> m_items;
};

enum class Kind { Withdrawal, BuyOut, WonLot };
enum class Leave { AfterHandOver, Offline, SaveTaken };

class AuctionHandOver : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    rec.defs[kSwordIdx].nIdx = kSwordIdx;
    rec.defs[kSwordIdx].Name = "Sword";
    TSocialWorld w;
    w.PlayerById = [this](const std::string& id) -> TPlayObject* {
      for (auto& p : players)
        if (p->m_sUserID == id && online.count(id) && !p->m_boGhost) return p.get();
      return nullptr;
    };
    SetSocialWorld(std::move(w));
  }
  void TearDown() override {
    SetSocialWorld(TSocialWorld{});
    ItemHandTest::TearDown();
  }

  std::set<std::string> ItemsOf(const std::string& user) {
    std::set<std::string> out;
    for (auto& p : players) {
      if (p->m_sUserID != user) continue;
      for (const auto& it : p->Bagt().BagItemList())
        if (it) out.insert(it->MakeIndexEx());
      for (const auto& it : p->m_StorageItemList)
        if (it) out.insert(it->MakeIndexEx());
    }
    return out;
  }
  // Mails (of any title) that carry the make index.
  int MailsOf(const std::string& user, const std::string& key) {
    int n = 0;
    for (const auto& m : mails) {
      if (m->sUserID != user) continue;
      const nlohmann::json j = nlohmann::json::parse(m->sItem, nullptr, false);
      if (!j.is_array()) continue;
      for (const auto& e : j)
        if (e.is_object() && e.value("sMakeIndex", std::string()) == key) ++n;
    }
    return n;
  }
  void Destroy(TPlayObject* p) {
    map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    std::erase_if(players, [p](const std::unique_ptr<TPlayObject>& q) { return q.get() == p; });
  }

  AuctionRecorder rec;
  std::set<std::string> online;
};

TEST_F(AuctionHandOver, TheItemEndsInTheSavedRecordOrInOneMail) {
  const TAuctionJobHooks jobs = MakeAuctionJobHooks();
  std::int64_t next = 4'100'000;
  for (Kind kind : {Kind::Withdrawal, Kind::BuyOut, Kind::WonLot}) {
    for (Leave leave : {Leave::AfterHandOver, Leave::Offline, Leave::SaveTaken}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " leave " << static_cast<int>(leave));
      mails.clear();
      online.clear();
      BagAtSave saves([this](const std::string& u) { return ItemsOf(u); });
      TPaimaiHooks hooks = rec.Hooks();
      hooks.giveItem = jobs.giveItem;
      TPaimaiList list{hooks};
      const std::string name = "P" + std::to_string(++next);
      TPlayObject* p = Player(name);
      const std::string user = p->m_sUserID;
      const std::int64_t now = GetUnixTime();
      auto listing = AuctionListing("k", kind == Kind::Withdrawal ? user : "seller", 100, 7, now);
      listing->SellItemObj = Item(kSwordIdx, ++next);
      const std::string key = listing->SellItemObj->MakeIndexEx();
      if (kind == Kind::WonLot) {
        listing->btFlag = 1;
        listing->sCurrUser = user;
      }
      ASSERT_TRUE(list.AdoptLoaded(std::move(listing)));
      if (leave != Leave::Offline) online.insert(user);
      if (leave == Leave::SaveTaken) TPlayManager::SaveHumanRcd(p, true);  // its thread took the leaving save
      // The request, and the same request again.
      for (int again = 0; again < 2; ++again) {
        if (kind == Kind::Withdrawal) list.BackPaimaiItem(AuctionAsker(user), key);
        if (kind == Kind::BuyOut) list.JoinPaimaiPaid(AuctionAsker(user), key, 7, 7);
        if (kind == Kind::WonLot) list.GetPaimaiItem(AuctionAsker(user), key);
      }
      EXPECT_FALSE(list.GetItem(key).has_value());
      if (leave == Leave::AfterHandOver) {
        // The player leaves before its thread reached the hand-over.
        p->MakeGhost();
        TPlayManager::SaveHumanRcd(p, true);
      }
      Destroy(p);  // its queue, with the hand-over's message, goes
      int saved = 0;
      for (const auto& s : saves.saves)
        if (s.user == user && s.quit && s.items.count(key)) ++saved;
      const int mailed = MailsOf(user, key);
      EXPECT_EQ(saved + mailed, 1) << "saved " << saved << " mailed " << mailed;
      EXPECT_EQ(saved, leave == Leave::AfterHandOver ? 1 : 0);
    }
  }
}

// A hand-over the player takes on its own thread lands once; the same
// message again, or one with another's number, finds nothing.
TEST_F(AuctionHandOver, AHandOverIsTakenOnceByItsOwnPlayer) {
  TPlayObject* p = Player("A");
  TPlayObject* q = Player("B");
  auto item = Item(kSwordIdx, 4'200'001);
  const std::int64_t id = HandItemToPlayer(*p, item);
  ASSERT_NE(id, 0);
  EXPECT_EQ(item, nullptr);
  TProcessMessage m{};
  m.wIdent = RM_THR_ADDITEMTOBAG;
  m.nParam1 = id;
  q->Operate(m);  // not its hand-over
  EXPECT_EQ(q->Bagt().Count(), 0);
  p->Operate(m);
  p->Operate(m);
  EXPECT_EQ(p->Bagt().Count(), 1);
  // After its leaving save the item stays with the caller.
  TPlayManager::SaveHumanRcd(p, true);
  auto late = Item(kSwordIdx, 4'200'002);
  EXPECT_EQ(HandItemToPlayer(*p, late), 0);
  ASSERT_NE(late, nullptr);
  // One never taken (an object freed without its leaving save) is mailed.
  auto left = Item(kSwordIdx, 4'200'003);
  ASSERT_NE(HandItemToPlayer(*q, left), 0);
  mails.clear();
  Destroy(q);
  EXPECT_EQ(MailsOf("U_B", "0_4200003"), 1);
}

}  // namespace
}  // namespace quarn::test
