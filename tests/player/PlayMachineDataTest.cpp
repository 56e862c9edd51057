// The machine data of the login notice's reply ("platform", "macid",
// "cpuid", "hddid"), kept as the client sent them; the cross server keeps
// what the home server read.
#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "player/PlayerParts.h"

namespace quarn::test {
namespace {

// Each test hands reply bodies to LoginNoticeOK and checks the fields it leaves on the player. The
// configuration is shared by the whole process, so SetUp copies it and TearDown writes the copy
// back, undoing a test's change of server role.
class PlayMachineData : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    saved = *g_DataConfig.Get();
  }
  void TearDown() override {
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    PlayerTest::TearDown();
  }
  TGameConfig saved;
};

TEST_F(PlayMachineData, TheNoticeReplyGivesPlatformAndMachineIds) {
  // Numbers and text are accepted for either kind of field: platform "7" reads as 7, macid 12345
  // as "12345". Keys match in upper case too, a platform of "x" gives 0, and absent keys or a body
  // that is not JSON give 0 and empty texts.
  struct Case {
    const char* body;
    std::int32_t platform;
    const char* mac;
    const char* cpu;
    const char* hdd;
  } cases[] = {
      {R"({"platform":3,"macid":"AA-BB","cpuid":"C1","hddid":"H1"})", 3, "AA-BB", "C1", "H1"},
      {R"({"platform":"7","cpuid":"C2"})", 7, "", "C2", ""},
      {R"({"MACID":"<$USERNAME>","platform":"x"})", 0, "<$USERNAME>", "", ""},
      {R"({"macid":12345})", 0, "12345", "", ""},
      {"not json", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    TPlayObject* p = MakePlayer("M");
    p->LoginNoticeOK(c.body);
    EXPECT_EQ(p->m_nModeType, c.platform) << c.body;
    EXPECT_EQ(p->m_nMACID, c.mac) << c.body;
    EXPECT_EQ(p->m_nCPUID, c.cpu) << c.body;
    EXPECT_EQ(p->m_nHDDID, c.hdd) << c.body;
  }
}

TEST_F(PlayMachineData, TheCrossServerKeepsTheHomeServersData) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  TPlayObject* p = MakePlayer("K");
  // Preset values differ from the reply's, so an overwrite would show as 9 instead of 2.
  p->m_nModeType = 2;
  p->m_nMACID = "home";
  p->LoginNoticeOK(R"({"platform":9,"macid":"cross"})");
  EXPECT_EQ(p->m_nModeType, 2);
  EXPECT_EQ(p->m_nMACID, "home");
}

}  // namespace
}  // namespace quarn::test
