// World actions of the scripts whose work finishes later or elsewhere: a
// group move queues a member of another world thread instead of touching
// its fields, the scripted drop rate ends by the player's run step at its
// time, and a guild notice to "MAP" names the sender's registered map.
#include "EnvActionTestKit.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayEnvRows.h"
#include "player/PlayOperate.h"
#include "script/actions/EnvSocial.h"
#include "support/MapFiles.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/MapFlag.h"

namespace quarn::test {
namespace env_move_steps {

class MoveStepsGroup final : public ICreatureGroup {
 public:
  bool IsGroupMember(const std::string& a) const override {
    return std::find(members.begin(), members.end(), a) != members.end();
  }
  std::string GetGroupOwner() const override { return members.empty() ? std::string() : members.front(); }
  std::vector<std::string> GetMemberList() const override { return members; }
  std::int32_t GetGroupCount() const override { return static_cast<std::int32_t>(members.size()); }
  std::vector<std::string> members;
};

class EnvMoveSteps : public EnvActionTest {
 protected:
  void SetUp() override {
    EnvActionTest::SetUp();
    InstallPlayerEnvRows();
    elsewhere.m_ehr = &other;  // a map another world thread runs
  }
  void TearDown() override {
    SetEnvSocial({});
    EnvActionTest::TearDown();
  }
  void Link(const std::vector<TPlayObject*>& online) {
    TEnvSocial env;
    env.PlayerByAccount = [online](const std::string& acc) -> TPlayObject* {
      for (TPlayObject* o : online)
        if (o->m_sUserID == acc) return o;
      return nullptr;
    };
    env.GroupOf = [this](TPlayObject& p) -> ICreatureGroup* { return group.IsGroupMember(p.m_sUserID) ? &group : nullptr; };
    env.MapBroadcast = [this](const std::string& s, std::int32_t fc, std::int32_t bc, const std::string& map,
                              const std::string& name, const std::string& id) {
      notices.push_back(map + "|" + s + "|" + std::to_string(fc) + "|" + std::to_string(bc) + "|" + name + "|" + id);
    };
    SetEnvSocial(env);
  }
  // The queue of a player of the other thread, read there (its home).
  std::vector<TProcessMessage> QueuedElsewhere(TPlayObject* p) {
    std::vector<TProcessMessage> out;
    other.Sync([&] {
      TProcessMessage m;
      bool away = false;
      while (p->Msg().GetMessage(m, 1, away)) out.push_back(m);
    });
    return out;
  }
  WorkerThread other;
  TEnvirnoment elsewhere;
  MoveStepsGroup group;
  std::vector<std::string> notices;
};

// GROUPMOVE: a member on this thread is marked for its next run; a member
// of another thread gets the move queued (RM_CDM_MAPMOVE, no second fire)
// and its own fields stay untouched.
TEST_F(EnvMoveSteps, GroupMoveQueuesAMemberOfAnotherThread) {
  TPlayObject* lead = Player("Lead");
  TPlayObject* away = Player("Away");
  lead->m_sUserID = "lead";
  away->m_sUserID = "away";
  away->m_PEnvir = &elsewhere;
  group.members = {"lead", "away"};
  Link({lead, away});
  Line(lead, 233, {"3", "1", "@Moved"});
  EXPECT_TRUE(lead->m_boGroupMapMove);
  EXPECT_EQ(lead->m_sMapMove, "3");
  EXPECT_FALSE(away->m_boGroupMapMove);
  EXPECT_EQ(away->m_sMapMove, "");
  EXPECT_TRUE(Queued(away).empty()) << "read only on its own thread";
  const std::vector<TProcessMessage> q = QueuedElsewhere(away);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].wIdent, RM_SPACEMOVE_FIRE);
  EXPECT_EQ(q[1].wIdent, RM_CDM_MAPMOVE);
  EXPECT_EQ(q[1].wParam, 1) << "the fire was sent already";
  EXPECT_EQ(q[1].nParam1, 0);
  EXPECT_EQ(q[1].nParam2, 0);
  EXPECT_EQ(GbkToUtf8(q[1].sMsg), "3");
  EXPECT_EQ(q[2].wIdent, RM_THR_GOTOLABLE);
  EXPECT_EQ(GbkToUtf8(q[2].sMsg), "@Moved");
  // A member below the level moves nowhere.
  away->Abil().m_Abil.Level = away->Abil().m_WAbil.Level = 1;
  Line(lead, 233, {"3", "5", "@Moved"});
  EXPECT_TRUE(QueuedElsewhere(away).empty());
}

// KILLMONBURSTRATE: the rate holds until its time, then the run step puts
// the normal rate back; a time of 0 ends at the next step.
TEST_F(EnvMoveSteps, TheScriptedDropRateEndsAtItsTime) {
  TPlayObject* p = Player();
  auto step = [&] { worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); }); };
  Line(p, 92, {"250", "30"});
  step();
  EXPECT_EQ(p->m_nKillMonDropRate, 250);
  clock.Advance(29'000);
  step();
  EXPECT_EQ(p->m_nKillMonDropRate, 250);
  clock.Advance(1'000);
  step();
  EXPECT_EQ(p->m_nKillMonDropRate, TPlayObject::kNormalKillMonDropRate);
  EXPECT_EQ(p->m_dwKillMonDropRateTime, 0u);
  Line(p, 92, {"300", "0"});
  EXPECT_EQ(p->m_nKillMonDropRate, 300);
  step();
  EXPECT_EQ(p->m_nKillMonDropRate, TPlayObject::kNormalKillMonDropRate);
}

// GUILDNOTICEMSG "MAP": the line goes to the sender's registered map with
// its colours, name and user id; a sender on no registered map sends none.
TEST_F(EnvMoveSteps, AMapNoticeNamesTheSendersRegisteredMap) {
  maps.SetProgramDir(dir.path());
  WriteTestMap(dir, "Map/M1.map", OpenMapRows(10, 10));
  WriteTestMap(dir, "Map/M2.map", OpenMapRows(10, 10));
  TEnvirnoment* m1 = maps.AddMapInfo("M1", "", "M1", 0, MakeDefaultMapFlag());
  ASSERT_NE(maps.AddMapInfo("M2", "", "M2", 0, MakeDefaultMapFlag()), nullptr);
  ASSERT_NE(m1, nullptr);
  TPlayObject* crier = Player("Crier");
  crier->m_sUserID = "crier";
  crier->m_PEnvir = m1;
  TPlayObject* lost = Player("Lost");  // on the kit's unregistered map
  Link({crier, lost});
  Line(crier, 335, {"5", "6", "here", "MAP"});
  Line(lost, 335, {"5", "6", "nowhere", "MAP"});
  EXPECT_EQ(notices, std::vector<std::string>{"M1|here|5|6|Crier|crier"});
}

}  // namespace env_move_steps
}  // namespace quarn::test
