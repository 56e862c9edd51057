// Spells in the sample world end to end: a client who knows the sample's
// fire ball (cfg_magic.xls, magic 1) casts it at the scarecrow right after
// logging on, and again until the scarecrow dies. An onlooker beside it
// sees each cast announced, shown and the scarecrow struck, in that order;
// the caster wins the kill's experience.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace spelle2e {

using namespace std::chrono_literals;

constexpr int kFireBall = 1;
// Longer than the fire ball's cool-down (1 s in the sample) and its hit delay.
constexpr int kCastWaitMs = 1500;

// A level-40 wizard who knows the fire ball at level 3.
void FireBallLearned(THumData& r) {
  r.Abil.Level = 40;
  r.btJob = 1;
  r.Abil.MP = r.Abil.MaxMP = 5000;
  THumanDBExtObj ext;
  ext.Initiailize();
  auto m = std::make_unique<TSaveUserMagicObj>();
  m->wMagIdx = kFireBall;
  m->btLevel = 3;
  ext.MagicList.Add(std::move(m));
  r.AppendString = ext.asstring(true);
}

// The first index from `from` on of a message of that ident (and, when
// recog is not 0, that recog); -1 when none came.
int FirstOf(const std::vector<WorldMsg>& v, std::size_t from, std::int32_t ident, std::int32_t recog = 0) {
  for (std::size_t i = from; i < v.size(); ++i)
    if (v[i].head.Ident == ident && (recog == 0 || v[i].head.Recog == recog)) return static_cast<int>(i);
  return -1;
}

TEST_F(SampleWorldE2E, TheFirstFireBallAfterLogOnIsCastAndTheScarecrowDiesOfIt) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // The onlooker stands in the safe zone, the scarecrow in its view.
  ASSERT_TRUE(EnterAs("u2", "acc2", "Watcher", 8, 100, 22, 20)) << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return IsMonsterAt(m, 26, 20); });
  })) << Dump();
  std::int32_t scarecrow = 0;
  std::string scarecrowId;  // the identity its description record starts with
  for (const WorldMsg& m : got)
    if (IsMonsterAt(m, 26, 20)) {
      scarecrow = m.head.Recog;
      scarecrowId = m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0]));
    }
  ASSERT_NE(scarecrow, 0);

  // The caster logs on three cells from the scarecrow and casts at once,
  // naming its target as a client does.
  ASSERT_TRUE(Enter(23, 20, FireBallLearned)) << world.Logs();
  const std::int32_t caster = sock;
  const std::size_t from = got.size();
  SendClient(CM_SPELL, (20 << 16) | 26, kFireBall, 0, scarecrowId);
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return FirstOf(v, from, SM_SPELL) >= 0; }))
      << "the first request after log-on went unanswered\n"
      << Dump();
  // Cast again until the scarecrow dies.
  const auto died = [&](const std::vector<WorldMsg>& v) {
    return FirstOf(v, from, SM_DEATH, scarecrow) >= 0 || FirstOf(v, from, SM_NOWDEATH, scarecrow) >= 0;
  };
  for (int casts = 1; casts < 20 && !Await(died, kCastWaitMs); ++casts)
    SendClient(CM_SPELL, (20 << 16) | 26, kFireBall, 0, scarecrowId);
  ASSERT_TRUE(Await(died)) << Dump() << world.Logs();

  // Announced, shown and struck, in that order (a first ball that kills
  // outright is followed by the death, not a struck notice).
  const int spell = FirstOf(got, from, SM_SPELL);
  const int fire = FirstOf(got, from, SM_MAGICFIRE);
  int hit = FirstOf(got, from, SM_STRUCK, scarecrow);
  if (hit < 0) hit = std::max(FirstOf(got, from, SM_DEATH, scarecrow), FirstOf(got, from, SM_NOWDEATH, scarecrow));
  EXPECT_GE(spell, 0) << Dump();
  EXPECT_GT(fire, spell) << Dump();
  EXPECT_GT(hit, fire) << Dump();
  // The kill was the caster's: its experience came to its own client.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (std::size_t i = from; i < v.size(); ++i)
      if (v[i].head.Ident == SM_WINEXP && v[i].socket == caster) return true;
    return false;
  })) << Dump();
  // Every step of the cast and the hit is present: no stand-in spoke.
  const std::string logs = world.Logs();
  for (const char* missing : {"spell engine", "skill definitions", "DelaySkill", "ClacThrunderThornsDmg",
                              "ClacFlowerTranWoodDmg", "ExtraHeal", "MakePosionVal", "MapEventEffect"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

}  // namespace spelle2e
}  // namespace quarn::test
