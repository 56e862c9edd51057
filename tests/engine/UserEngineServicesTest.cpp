// The services bound to a user engine: they see its online table and feed
// its login queue.
#include <gtest/gtest.h>
#include <zlib.h>

#include "KuafuPlayerDouble.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {
namespace {

// The test owns the players; the engine frees nothing.
struct KeepPlayers : IPlayObjectFactory {
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override { return nullptr; }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

struct DummyPlayer : test::KuafuPlayerDouble {
  using KuafuPlayerDouble::KuafuPlayerDouble;
  bool DummyObject() const override { return true; }
};

TEST(UserEngineServices, BoundToTheOnlineTable) {
  KeepPlayers factory;
  test::UserGateDouble gate;
  TUserEngine engine(&factory, &gate);
  std::vector<std::unique_ptr<TMailInfo>> stored;
  TUserEngineServiceLinks links;
  links.KuafuServer = [] { return 0; };
  links.StoreMail = [&](std::unique_ptr<TMailInfo> m) { stored.push_back(std::move(m)); };
  TUserEngineServices svc(engine, links);

  test::KuafuPlayerDouble away("u1", "Away", "acc");
  away.kuafu = true;
  DummyPlayer dummy("d1", "Dum", "DummyTObject");
  engine.AddPlayer(&away);
  engine.AddPlayer(&dummy);

  // The mail's recipient is told through its own connection.
  EXPECT_EQ(svc.Mail.SendMailForWendrixSell("u1", "{}", "[]"), TMailResult::Stored);
  EXPECT_EQ(away.Sent(), std::vector<std::int32_t>{SM_NEWMAIL});
  EXPECT_EQ(stored.size(), 1u);
  EXPECT_EQ(svc.Mail.SendMailForWendrixSell("offline", "{}", "[]"), TMailResult::Stored);
  EXPECT_EQ(stored.size(), 2u);

  // Visitors sent home, dummies counted and kicked over the engine's table.
  EXPECT_TRUE(svc.Kuafu.SetKuaFuPlayGoHome(std::string_view("u1")));
  EXPECT_TRUE(away.goHome);
  EXPECT_EQ(svc.Dummies.GetDummyObjectCount(), 1);
  svc.Dummies.KickDummyObject();
  EXPECT_EQ(dummy.m_boKickFlag.load(), 42);
  EXPECT_EQ(away.m_boKickFlag.load(), 0);

  // A visitor's arrival joins the engine's login queue.
  THumData rec;
  rec.sUserID.Set("visitor");
  std::string raw = rec.asstring();
  uLongf cap = compressBound(raw.size());
  std::string packed(cap, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &cap, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(cap);
  svc.Kuafu.AddKuafuData(1, 2, 3, packed.data(), packed.size());
  EXPECT_EQ(engine.LoadQueueCount(), 1);
  engine.DelPlayer(&away);
  engine.DelPlayer(&dummy);
}

}  // namespace
}  // namespace quarn
