/*
 * Builds a small castle world in memory and ties each TUserCastle to it through the callbacks of
 * Host(), which look up maps and guilds, make units and record what the castle would have sent
 * out. SetUp prepares the maps and the global settings before a test calls NewCastle. Castles made
 * in one test share the folder, maps and recorded lists, so a second one stands for a restart or a
 * reload. The callbacks capture the fixture itself, so a castle must not use them after the
 * fixture is gone.
 */
#pragma once
// Castle tests: real guilds and players of the guild kit, a castle map
// "3" (60 x 60, home point 30,30, war range 10), its palace "0150" and
// secret map "D701", units made as the real castle monsters on the map, a
// temporary castle folder, and the broadcasts and labels captured.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "monsters/CastleMons.h"
#include "social/GuildKit.h"
#include "social/castle/UserCastle.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {

// A guild whose allies the test names (the guild objects of this part
// have no relations yet).
class CastleAllyGuild final : public ICreatureGuild {
 public:
  explicit CastleAllyGuild(std::string name) : m_name(std::move(name)) {}
  bool IsClosed() const override { return false; }
  // Alliance is one-sided and by object: only guilds put into this set count, and the other
  // guild's own set is not asked. Null is no ally unless inserted.
  bool IsAllyGuild(const ICreatureGuild* g) const override { return allies.count(g) > 0; }
  std::string GuildName() const override { return m_name; }
  std::string GuildID() const override { return "id-" + m_name; }
  void RefMemberName() override { ++refreshed; }
  std::set<const ICreatureGuild*> allies;
  int refreshed = 0;

 private:
  std::string m_name;
};

class CastleTest : public GuildTest {
 protected:
  void SetUp() override {
    GuildTest::SetUp();
    castleMap = MakeOpenMap(60, 60, "3");
    palace = MakeOpenMap(20, 20, "0150");
    secret = MakeOpenMap(20, 20, "D701");
    other = MakeOpenMap(20, 20, "MapA");
    maps = {{"3", castleMap.get()}, {"0150", palace.get()}, {"D701", secret.get()}, {"MapA", other.get()}};
    // The config is global, so bCastle1 is put back to false here after a test that turned it on.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sCastleHomeMap = "3";
      c.nCastleHomeX = 30;
      c.nCastleHomeY = 30;
      c.nCastleWarRangeX = 10;
      c.nCastleWarRangeY = 10;
      c.sCastleName = "科瓦斯";
      c.nStartCastlewarTime = 20;
      c.dwCasualCastleTime = 600000;
      c.dwCastleWarTime = 10800000;
      c.dwShowCastleWarEndMsgTime = 600000;
      c.dwCastleEndWarTime = 1800000;
      c.dwFreeFightFlagTime = 180000;
      c.nStartCastleWarDays = 4;
      c.nCaptureDuration = 0;
      c.bCastle1 = false;
      // The rate is in percent: a payment of 1000 brings 50. The daily limit below cuts that, so
      // with 1999990 already taken today only 10 more come in.
      c.nCastleTaxRate = 5;
      c.nCastleOneDayGold = 2000000;
      c.nCastleGoldMax = 10000000;
      c.nHireArcherPrice = 300000;
      c.nHireGuardPrice = 300000;
    });
  }
  void TearDown() override {
    // Units leave their cells before they are freed, so that the maps keep no pointers to dead
    // objects. The maps are still alive at this point.
    for (TBaseObject* u : units)
      if (u->m_PEnvir) u->m_PEnvir->DeleteFromMap(u->m_nCurrX, u->m_nCurrY, OS_MOVINGOBJECT, u);
    ownedUnits.clear();
    units.clear();
    GuildTest::TearDown();
  }

  TCastleHost Host() {
    TCastleHost h;
    h.FindGuild = [this](const std::string& name) -> ICreatureGuild* {
      // Test guilds are asked first, so one of them hides a real guild of the same name.
      for (auto& a : allyGuilds)
        if (a->GuildName() == name) return a.get();
      return list.FindGuild(name);
    };
    h.AllGuilds = [this] {
      std::vector<ICreatureGuild*> out(list.guilds.begin(), list.guilds.end());
      for (auto& a : allyGuilds) out.push_back(a.get());
      return out;
    };
    h.FindMap = [this](const std::string& name) -> TEnvirnoment* {
      auto it = maps.find(name);
      return it == maps.end() ? nullptr : it->second;
    };
    h.Regen = [this](TEnvirnoment* envir, std::int32_t x, std::int32_t y, const std::string& name) -> TBaseObject* {
      if (refuseRegen.count(name)) return nullptr;
      return MakeUnit(envir, x, y, name);
    };
    h.Broadcast = [this](const std::string& text) { broadcasts.push_back(text); };
    h.CallLabel = [this](TEnvirnoment*, const std::string& label, const std::vector<std::string>& args, bool) {
      // Only the first argument is kept, as label(argument); a label without arguments is stored
      // bare, as in @GetCastle0.
      labels.push_back(args.empty() ? label : label + "(" + args[0] + ")");
      return stopLabels.count(label) > 0;
    };
    h.PalaceWarStarted = [this](TEnvirnoment*, std::int32_t, std::int32_t) { ++palaceStarts; };
    return h;
  }
  std::unique_ptr<TUserCastle> NewCastle() { return std::make_unique<TUserCastle>(Host(), dir.path().string()); }

  // A castle monster of the unit's kind on the map, HP 2000 of 2000.
  TBaseObject* MakeUnit(TEnvirnoment* envir, std::int32_t x, std::int32_t y, const std::string& name) {
    std::unique_ptr<TGuardUnit> u;
    // The kind follows from a part of the name: LMainDoor becomes a door and LeftWall a wall. Any
    // other name, Archer and Guard alike, becomes an archer guard.
    if (name.find("Door") != std::string::npos)
      u = std::make_unique<TCastleDoor>();
    else if (name.find("Wall") != std::string::npos)
      u = std::make_unique<TWallStructure>();
    else
      u = std::make_unique<TArcherGuard>();
    u->m_RealboFixedHideMode = true;  // area messages stay in its own queue
    u->m_sCharName = name;
    u->m_PEnvir = envir;
    u->m_sMapName = envir->sMapName;
    u->m_nCurrX = x;
    u->m_nCurrY = y;
    u->Abil().m_WAbil.MaxHP = u->Abil().m_WAbil.HP = 2000;
    envir->AddToMap(x, y, OS_MOVINGOBJECT, u.get(), 0);
    // Taken before the move below, which leaves u empty.
    TBaseObject* raw = u.get();
    units.push_back(raw);
    ownedUnits.push_back(std::move(u));
    return raw;
  }

  CastleAllyGuild* AllyGuild(const std::string& name) {
    allyGuilds.push_back(std::make_unique<CastleAllyGuild>(name));
    return allyGuilds.back().get();
  }
  // The clock at a local time of day on 2025-03-27.
  void At(int hour, int minute, int second = 0, int day = 27) {
    clock.SetUnixMs(LocalToUnix(2025, 3, day, hour, minute, second) * 1000);
  }
  // One castle tick a little over a second after the last.
  void Tick(TUserCastle& c, Tick ms = 1001) {
    // Time moves before Run, so the tick already sees the new time. A larger ms jumps over a
    // longer wait, such as the tax save interval.
    clock.Advance(ms);
    c.Run();
  }
  std::string FileText(const std::string& rel) {
    std::string bytes;
    ReadFileBytes((dir.path() / rel).string(), bytes);
    return DecodeFileText(bytes);
  }
  bool Broadcast(const std::string& text) const {
    for (const std::string& b : broadcasts)
      if (b == text) return true;
    return false;
  }

  TempDir dir;
  std::unique_ptr<TEnvirnoment> castleMap, palace, secret, other;
  std::map<std::string, TEnvirnoment*> maps;
  std::vector<std::unique_ptr<CastleAllyGuild>> allyGuilds;
  std::vector<std::unique_ptr<TGuardUnit>> ownedUnits;
  // Grows with each unit made and is not cut when one becomes a ghost, so its size shows whether a
  // second set was built.
  std::vector<TBaseObject*> units;
  std::set<std::string> refuseRegen;
  std::set<std::string> stopLabels;
  std::vector<std::string> broadcasts;
  std::vector<std::string> labels;
  int palaceStarts = 0;
};

}  // namespace quarn::test
