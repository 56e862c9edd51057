// Timed worn items on shown and hidden pages, and the burning light.
#include "BodyTestKit.h"

namespace quarn::test {
namespace {

using BodyTimed = BodyTest;

// The kind passed in must equal the definition's value in the Need column; an item whose stamp
// differs is not counted down.
TUserItem* Timed(BodyOwnerDouble& o, int slot, int idx, int kind, int left, int page = -1) {
  TUserItem* it = o.Wear(slot, idx, page);
  it->SetValue(kValTimedKind, kind);
  it->SetAddValue(kAddTimeLeft, left);
  return it;
}

TEST_F(BodyTimed, OnlineKindsIgnoreTheAbsenceAndOfflineKindsAgeThroughIt) {
  TUserItem* online = Timed(*owner, U_HELMET, kTimed101, 101, 120);
  Timed(*owner, U_DRESS, kTimed105, 105, 120);
  owner->body.CheckCountDownItems();
  EXPECT_TRUE(owner->body.m_BoBodyCountDown);
  // The second argument marks the log-on call and the first is the time away. 3600 uses up the 120
  // left on kind 105, while kind 101 keeps its 120; the result is true because something expired.
  EXPECT_TRUE(owner->body.CountDown(3600, true));
  EXPECT_EQ(online->GetAddValue(kAddTimeLeft), 120);
  EXPECT_EQ(owner->body.UseItem(U_DRESS), nullptr);
  // The name is stored apart from the item, which no longer exists at this point.
  EXPECT_EQ(owner->powers.m_sExpiredItemName, "限时五");
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@ItemExpired"});
  EXPECT_EQ(owner->looks, std::vector<std::string>{"0=0"});
  // A stamp that does not match the definition's kind is no timed item.
  online->SetValue(kValTimedKind, 102);
  EXPECT_FALSE(owner->body.CountDown(1, false));
  EXPECT_EQ(online->GetAddValue(kAddTimeLeft), 120);
  // The flag is recomputed from the worn items, and with the stamp mismatched no timed item is
  // left to set it.
  owner->body.CheckCountDownItems();
  EXPECT_FALSE(owner->body.m_BoBodyCountDown);
}

TEST_F(BodyTimed, TheClientHearsAtTenPastEachFifty) {
  TUserItem* it = Timed(*owner, U_HELMET, kTimed101, 101, 115);
  std::vector<int> heard;
  // 114 single steps take 115 down to 1, so the expiring step can be checked by itself afterwards.
  for (int i = 0; i < 114; ++i) {
    // Emptied before each step, so a message found afterwards belongs to that step. The values
    // heard, 110, 60 and 10, all leave 10 when divided by 50.
    owner->client.clear();
    EXPECT_FALSE(owner->body.CountDown(1, false));
    if (!owner->client.empty()) heard.push_back(it->GetAddValue(kAddTimeLeft));
  }
  EXPECT_EQ(heard, (std::vector<int>{110, 60, 10}));
  // The last second: gone, logged (the definition records its log).
  owner->Clear();
  // Copied now because the next step removes the item.
  const std::string mi = it->GetsMakeIndex();
  EXPECT_TRUE(owner->body.CountDown(1, false));
  EXPECT_EQ(owner->client, std::vector<std::string>{"del:" + mi});
  EXPECT_EQ(log.Reasons(), std::vector<std::string>{"3133:耐久为0消失"});
  EXPECT_TRUE(owner->looks.empty());  // slot 4 refreshes nothing
}

TEST_F(BodyTimed, HiddenPagesCountOnlyKindOneHundred) {
  // Page 0 is shown, as the owner's system values start at zero, so pages 1 and 2 are both hidden.
  TUserItem* hundred = Timed(*owner, U_RINGL, kTimed100, 100, 70, 1);
  TUserItem* other = Timed(*owner, U_HELMET, kTimed101, 101, 70, 2);
  owner->body.CountDownPages(5, true);  // never at log-on
  EXPECT_EQ(hundred->GetAddValue(kAddTimeLeft), 70);
  owner->body.CountDownPages(5, false);
  EXPECT_EQ(hundred->GetAddValue(kAddTimeLeft), 65);
  EXPECT_EQ(other->GetAddValue(kAddTimeLeft), 70);
  owner->body.CountDownPages(55, false);  // 10 left: an update
  EXPECT_EQ(owner->client.back(), "upd:" + hundred->GetsMakeIndex());
  owner->body.CountDownPages(10, false);
  // Read from the full array, since the item was on a hidden page. Its expiry logs a different
  // text than on the shown page and changes no looks, but runs the same script label.
  EXPECT_EQ(owner->body.Getpm_AllUseItems()[1 * kBodySlots + U_RINGL], nullptr);
  EXPECT_EQ(log.Reasons(), std::vector<std::string>{"3133:持续时间0"});
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@ItemExpired"});
  EXPECT_TRUE(owner->looks.empty());
  // The shown page is never counted here.
  TUserItem* shown = Timed(*owner, U_RINGR, kTimed100, 100, 70, 0);
  owner->body.CountDownPages(5, false);
  EXPECT_EQ(shown->GetAddValue(kAddTimeLeft), 70);
}

TEST_F(BodyTimed, AHerosItemsExpireThroughItsMaster) {
  owner->m_nType = CRET_HERO;
  Timed(*owner, U_DRESS, kTimed101, 101, 1);
  EXPECT_TRUE(owner->body.CountDown(1, false));
  EXPECT_EQ(owner->calls, std::vector<std::string>{"master@HeroItemExpired"});
  // Restored so that TearDown destroys the owner with the type it was constructed with.
  owner->m_nType = CRET_PLAYER;
}

TEST_F(BodyTimed, TheBurningLightBurnsByTheRate) {
  struct Case {
    // The expected burn is the rate divided by 100 and rounded, with halves going to the even
    // number and a minimum of 1: 1.49 gives 1, 2.5 gives 2, 3.5 gives 4, and rate 0 still burns 1.
    int rate, perSecond;
  } cases[] = {{0, 1}, {149, 1}, {250, 2}, {350, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Config([&](TGameConfig& g) { g.nDescChiJiuAdd = c.rate; });
    TUserItem* candle = owner->Wear(U_RIGHTHAND, kCandle0);
    candle->SetDura(3000);
    owner->body.CheckCountDownItems();
    EXPECT_TRUE(owner->body.m_BoBodyCountDown);
    // False because nothing ran out, even though the durability went down.
    EXPECT_FALSE(owner->body.CountDown(1, false));
    EXPECT_EQ(candle->GetDura(), 3000 - c.perSecond);
  }
  // Source 0 without disposal stays at 0 and burns no further.
  Config([](TGameConfig& g) {
    g.nDescChiJiuAdd = 100;
    g.bDisposeItemFrmChiJiu = false;
  });
  TUserItem* candle = owner->Wear(U_RIGHTHAND, kCandle0);
  candle->SetDura(1);
  owner->Clear();
  // True reports that the light ran out, not that it was removed: the same candle is still in the
  // slot.
  EXPECT_TRUE(owner->body.CountDown(1, false));
  EXPECT_EQ(owner->body.UseItem(U_RIGHTHAND), candle);
  EXPECT_EQ(candle->GetDura(), 0);
  EXPECT_EQ(owner->client, std::vector<std::string>{"upd:" + candle->GetsMakeIndex()});
  EXPECT_FALSE(owner->body.CountDown(1, false));
  // Source 2 is removed.
  TUserItem* torch = owner->Wear(U_RIGHTHAND, kCandle2);
  torch->SetDura(1);
  // Disposal is still switched off here, so the torch goes because of its Source value and not
  // because of that setting.
  EXPECT_TRUE(owner->body.CountDown(1, false));
  EXPECT_EQ(owner->body.UseItem(U_RIGHTHAND), nullptr);
}

}  // namespace
}  // namespace quarn::test
