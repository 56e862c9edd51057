// What a client is shown of another player's hit points, end to end over
// loopback: every change reaches the viewer as SM_HEALTHSPELLCHANGED with
// the values the player had when it announced that change, however far
// its own thread has gone on meanwhile (the area-refresh worker builds the
// message from what was taken when the change was posted, never from the
// live player).
#include <string>
#include <vector>

#include "player/PlayE2EKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

using PlayHealthViewE2E = PlayE2EFixture;

constexpr std::uint8_t kShownType = 77;  // a type no timer of the world announces
constexpr int kSteps = 40;

struct ShownHealth {
  std::int64_t recog, param, series;
  std::string body;
  bool operator==(const ShownHealth&) const = default;
};

std::vector<ShownHealth> HealthShown(const std::vector<E2eMsg>& v) {
  std::vector<ShownHealth> out;
  for (const E2eMsg& m : v) {
    if (m.head.Ident != SM_HEALTHSPELLCHANGED || m.head.Tag != kShownType) continue;
    out.push_back({m.head.Recog, m.head.Param, m.head.Series, m.text});
  }
  return out;
}

TEST_F(PlayHealthViewE2E, EveryChangeShowsTheValuesItWasAnnouncedWith) {
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Healed", 5, 5), 7);
  ASSERT_NE(p, nullptr);
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Watcher", 8, 5), 8);
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(Await(2, [](const std::vector<E2eMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) {
      TCharDescRcd r;
      return m.head.Ident == SM_TURN && E2eDesc(m, r) && r.m_sUserID.Get() == "u1";
    });
  }));

  // The healed player's thread changes its hit points, level and mana
  // shield step after step while the refresh worker is still sending the
  // earlier steps.
  std::vector<ShownHealth> expected;
  OnWorld([&] {
    MyAbil& a = p->Abil();
    const std::uint16_t level = a.GetLevel();
    a.SetMaxHp(1000);
    a.SetHp(100);
    for (int i = 0; i < kSteps; ++i) {
      a.SetLevel(static_cast<std::uint16_t>(10 + i));
      p->m_boMagicShield = i % 2 == 1;
      p->IncHealthSpell(1, 0, kShownType);
      std::string body = "u1";
      for (std::int64_t v : {a.GetHP(), a.GetMaxHP(), a.GetMP(), a.GetMaxMP(), std::int64_t{1}})
        body += '&' + std::to_string(v);
      expected.push_back({1 + (i % 2 == 1 ? 0x10000 : 0), 10 + i, 1, body});
    }
    p->m_boMagicShield = false;
    a.SetLevel(level);
  });
  ASSERT_TRUE(Await(2, [](const std::vector<E2eMsg>& v) { return HealthShown(v).size() >= kSteps; }));
  const std::vector<ShownHealth> shown = HealthShown(got[2]);
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].body, expected[i].body);
    EXPECT_EQ(shown[i].recog, expected[i].recog);
    EXPECT_EQ(shown[i].param, expected[i].param);
    EXPECT_EQ(shown[i].series, expected[i].series);
  }
}

}  // namespace
}  // namespace quarn::test
