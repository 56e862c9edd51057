// The script NPC list, the map quests with their minus-index results and
// the guard requests posted to the world threads.
#include <gtest/gtest.h>

#include "LoaderWorldKit.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/Officials.h"

namespace quarn::test {
namespace {

class NpcLists : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    WriteMap("0");
    WriteMap("3");
    WriteText("Mapinfo.txt", "[0 A]\r\n[3 B] KUAFU\r\n");
    ASSERT_EQ(db.LoadMapInfo(), 1);
    map0 = maps->FindMap("0");
  }
  TEnvirnoment* map0 = nullptr;
};

TEST_F(NpcLists, ScriptNpcsOfThreeKinds) {
  EXPECT_EQ(db.LoadNpcs(), 1);  // no file
  WriteText("Npcs.txt",
            "; name kind map x y flag appearance\r\n  \"Guild Man\" 1 0 10 10 0 5  \r\nPlain\t0 0 11 11 2 6\r\n"
            "Castle 2 0 12 12 0 7\r\nBad 3 0 1 1 0 1\r\nNoAppr 0 0 1 1 0\r\nLost 0 9 1 1 0 1\r\n");
  EXPECT_EQ(db.LoadNpcs(), 1);
  TNpcManage* npcs = NpcManageOf(map0);
  EXPECT_EQ(npcs->NpcCount(), 3);
  EXPECT_EQ(npcs->MerchantCount(), 0);
  EXPECT_EQ(reg.MerchantCount(), 0u);  // not in the engine's merchant list
  TNormNpc* guild = npcs->FindNpc("Guild Man");
  ASSERT_NE(guild, nullptr);
  EXPECT_NE(dynamic_cast<TGuildOfficial*>(guild), nullptr);
  EXPECT_EQ(guild->m_nCurrX, 10);
  EXPECT_EQ(guild->m_wAppr, 5);
  EXPECT_EQ(guild->m_PEnvir, map0);
  EXPECT_NE(dynamic_cast<TCastleOfficial*>(npcs->FindNpc("Castle")), nullptr);
  TNormNpc* plain = npcs->FindNpc("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(dynamic_cast<TMerchant*>(plain), nullptr);
  EXPECT_EQ(plain->m_nFlag, 2);
  EXPECT_NE(plain->m_nIdx, guild->m_nIdx);
}

TEST_F(NpcLists, MapQuestsAndTheirFailingLines) {
  EXPECT_EQ(db.LoadMapQuest(), 1);  // no file
  WriteText("MapQuest.txt",
            "0 [3] 1 Hen * QScript GROUP\r\n"  // 0
            "0 [-1] 1 Hen * Q2\r\n"            // 1: a negative flag is refused
            "0 5 2 \"Deer\" \"Meat\" Q3 group\r\n"
            "9 [1] 1 Hen * Q4\r\n"             // 3: no such map
            "0 [2] 0 Hen * Q5 GRO\r\n"
            "; 0 [1] 1 Hen * Q6\r\n"
            "\r\n"
            "0 [4] 1 Hen\r\n");                // 7: no quest script
  CaptureLog log;
  EXPECT_EQ(db.LoadMapQuest(), -7);  // the last failing line wins
  ASSERT_EQ(map0->m_QuestList.size(), 3u);
  const TMapQuestInfo& q0 = map0->m_QuestList[0];
  EXPECT_EQ(q0.nFlag, 3);
  EXPECT_EQ(q0.sMonName, "Hen");
  EXPECT_EQ(q0.sItemName, "");
  EXPECT_TRUE(q0.boGrouped);
  auto* npc = dynamic_cast<TMerchant*>(static_cast<TBaseObject*>(q0.NPC));
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->m_sCharName, "QScript");
  EXPECT_TRUE(npc->m_boIsHide);
  EXPECT_EQ(npc->m_sFilePath, "MapQuest_def\\");
  const TMapQuestInfo& q1 = map0->m_QuestList[1];
  EXPECT_EQ(q1.nFlag, 0);  // no brackets
  EXPECT_EQ(q1.nValue, 1);
  EXPECT_EQ(q1.sMonName, "Deer");
  EXPECT_EQ(q1.sItemName, "Meat");
  EXPECT_TRUE(q1.boGrouped);
  EXPECT_FALSE(map0->m_QuestList[2].boGrouped);
  // A failure on the first line is still a failure.
  WriteText("MapQuest.txt", "9 [1] 1 Hen * Q\r\n");
  EXPECT_EQ(db.LoadMapQuest(), -1);
  // On a cross server only maps flagged for it take quests.
  SetKuafu(1);
  WriteText("MapQuest.txt", "3 [1] 1 Hen * Q\r\n0 [1] 1 Hen * Q\r\n");
  EXPECT_EQ(db.LoadMapQuest(), -1);
  EXPECT_EQ(maps->FindMap("3")->m_QuestList.size(), 1u);
}

TEST_F(NpcLists, GuardsArePostedToTheMapsWorldThread) {
  EXPECT_EQ(db.LoadGuardList(), -1);
  WriteText("GuardList.txt",
            "; guards\r\nGuard 0 10,10:4\r\n\"Big Guard\" 3 11,12:2\r\nGuard\t0 10,10:4\r\nNobody 9 1,1:1\r\n"
            "NoDir 0 1,1\r\nSpaced 0 5, 6 :7\r\n");
  EXPECT_EQ(db.LoadGuardList(), 1);
  EXPECT_EQ(sub.WaitCalls(3),
            (std::vector<std::string>{"MonGen:0:Guard:10,10:4", "MonGen:3:Big Guard:11,12:2", "MonGen:0:Spaced:5,6:7"}));
}

}  // namespace
}  // namespace quarn::test
