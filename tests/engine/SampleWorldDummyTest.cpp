// A dummy player end to end: the user command "@SampleDummy" runs the
// sample's DUMMYLOGON; the dummy is loaded over the database link, placed
// by the scarecrow and shown to the client, its "@DummyLogin" loads its
// profile and starts it, and it strikes the scarecrow. "@SampleKickDummy"
// (KICKDUMMY) takes it off; nothing of it is saved, and its account id and
// the dummy number are in DummyUser.ini after the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/IniDoc.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldDummy = SampleWorldE2E;

bool DummyShown(const std::vector<WorldMsg>& v, const char* name, std::string& id) {
  for (const WorldMsg& m : v)
    if (m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m).find(name) != std::string::npos) {
      id = m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0]));
      return true;
    }
  return false;
}

TEST_F(SampleWorldDummy, ALoggedOnDummyAppearsStartsAndStrikesTheScarecrow) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(22, 20)) << world.Logs();
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":"@SampleDummy"})");
  std::string dummy;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return DummyShown(v, "SampleDummyA", dummy); }))
      << Dump() << world.Logs();
  EXPECT_GE(world.db.NameQueryCount(), 1);  // the name went to the database server
  // Started by its profile's label, it goes for the scarecrow and strikes;
  // its steps carry the identity it was shown with.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_HIT && m.text.find(dummy) != std::string::npos;
    });
  })) << Dump() << world.Logs();
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const WorldMsg& m) {
    return (m.head.Ident == SM_WALK || m.head.Ident == SM_RUN) && m.text == "{\"UserID\":\"" + dummy + "\"}";
  })) << Dump();

  // KICKDUMMY: it leaves the client's view.
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":"@SampleKickDummy"})");
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_DISAPPEAR && m.text.find(dummy) != std::string::npos;
    });
  })) << Dump() << world.Logs();

  server->Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(server->WaitExit(status, std::chrono::seconds(30))) << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("not present, skipped: companions"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("not present, skipped: dummy players"), std::string::npos) << logs;

  // Nothing of the dummy was saved; its account id and the number stayed.
  TIniDoc ini;
  ASSERT_TRUE(ini.LoadFile((world.dir / "DummyUser.ini").string()));
  const std::string uid = ini.ReadString("SampleDummyA", "sUserID", "");
  ASSERT_FALSE(uid.empty());
  THumData saved;
  EXPECT_FALSE(world.db.SavedRecord(uid, saved));
  EXPECT_EQ(ini.ReadString("Setup", "DummyNumber", ""), uid);
}

}  // namespace
}  // namespace quarn::test
