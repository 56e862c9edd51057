// SETSKILLDECCD across two world threads: the line runs on thread A, the
// new cool-down is published as a new copy while thread B reads the
// definition, and each player's run notices the change on its own thread,
// where only the learners tell their clients.
#include <atomic>
#include <thread>

#include "../../player/PlayerTestKit.h"
#include "MapThreadKit.h"
#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MonManage.h"
#include "script/actions/SkillActions.h"
#include "player/PlayOperate.h"
#include "script/dispatch/DispatchParts.h"
#include "foundation/records/MagicRegistry.h"

namespace quarn {
void RegisterPlayerMoveRows();  // player/move/PlayMoveRows.cpp
}  // namespace quarn

namespace quarn::test {
namespace {

using map_thread_kit::MapThreads;

constexpr int kCdFire = 1;

class SkillCdThreads : public MapThreads {
 protected:
  void SetUp() override {
    MapThreads::SetUp();
    RegisterPlayerMoveRows();
    RegisterSkillHealthStateActions();
    auto table = std::make_shared<TMagicTable>();
    auto m = std::make_shared<TMagic>();
    m->wMagicID = kCdFire;
    m->sMagicName = "Fire";
    m->iSkillCD = 3000;
    table->push_back(m);
    reg.SetMagicList(table);
    SetMonsterRegistries(&reg);
    OnWorld([&] {
      player->SetConnection(7, 0, 3);
      Learn(*player, 2);
    });
    OnB([&] {
      learnerB = std::make_unique<TPlayObject>();
      learnerB->m_sCharName = "LearnerB";
      learnerB->m_sUserID = "U_LearnerB";
      learnerB->m_PEnvir = b;
      learnerB->SetConnection(8, 0, 3);
      Learn(*learnerB, 5);
      otherB = std::make_unique<TPlayObject>();
      otherB->m_sCharName = "OtherB";
      otherB->m_sUserID = "U_OtherB";
      otherB->m_PEnvir = b;
      otherB->SetConnection(9, 0, 3);
    });
    oldProcess = ProcessMagicRegistry();
    SetProcessMagicRegistry(&reg.Magics());
    // Each player's first run takes the current change generation.
    RunAll();
  }
  void TearDown() override {
    SetProcessMagicRegistry(oldProcess);
    OnB([&] {
      learnerB.reset();
      otherB.reset();
    });
    SetMonsterRegistries(nullptr);
    MapThreads::TearDown();
  }
  static void Learn(TPlayObject& p, int level) {
    TSaveUserMagic s;
    s.wMagIdx = kCdFire;
    s.btLevel = static_cast<std::uint8_t>(level);
    p.m_MagicList.push_back(s);
  }
  // One run of each player's steps on its own thread.
  void RunAll() {
    OnWorld([&] { RunPlaySteps(TPlayStepKind::Run, *player); });
    OnB([&] {
      RunPlaySteps(TPlayStepKind::Run, *learnerB);
      RunPlaySteps(TPlayStepKind::Run, *otherB);
    });
  }
  std::unique_ptr<TPlayObject> learnerB, otherB;
  const TMagicRegistry* oldProcess = nullptr;
  CaptureGate gate;
};

TEST_F(SkillCdThreads, LearnersOnBothThreadsTell) {
  // Thread B reads the definition while thread A changes it.
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::promise<void> readerDone, readerUp;
  t2.Async([&] {
    bool first = true;
    do {
      const TMagic* m = reg.FindMagic(kCdFire);
      if (m && m->iSkillCD % 1000 == 0) reads.fetch_add(1);
      if (first) readerUp.set_value();
      first = false;
    } while (!stop.load());
    readerDone.set_value();
  });
  readerUp.get_future().wait();
  ActOnA(887, {"Fire", "-", "5"});  // 5 s off a 3 s cool-down: it stays, still told
  OnWorld([&] { RunPlaySteps(TPlayStepKind::Run, *player); });  // B is busy reading
  ActOnA(887, {"Fire", "+", "2"});
  stop = true;
  readerDone.get_future().wait();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(reg.FindMagic(kCdFire)->iSkillCD, 5000u);
  // Nothing was queued to the players; their runs tell.
  int queued = 0;
  OnWorld([&] { queued += player->MsgQueue().Count(); });
  OnB([&] { queued += learnerB->MsgQueue().Count() + otherB->MsgQueue().Count(); });
  EXPECT_EQ(queued, 0);
  RunAll();
  RunAll();  // nothing new: silent
  std::vector<std::pair<int, int>> told;  // (level, cool-down)
  for (const TSentMsg& m : gate.Sent())
    if (m.head.Ident == SM_SkillLevelUpCdtime) {
      EXPECT_EQ(m.head.Recog, kCdFire);
      told.emplace_back(m.head.Param, m.head.Tag);
    }
  std::sort(told.begin(), told.end());
  // A's learner ran between the changes; B's learner ran once after both
  // and tells the skill once, with its current cool-down.
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{2, 3000}, {2, 5000}, {5, 5000}}));
}

}  // namespace
}  // namespace quarn::test
