#pragma once
// The monster, slave and automatic-play host functions on two real world
// threads (maps A and B of the script map kit) with spawned monsters, a
// real player on A with a client socket, the NPC's Lua state run on A's
// thread, and the online player list for the host world.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "lua/LuaParts.h"
#include "lua/host/LuaHost.h"
#include "lua/world/LuaHostWorld.h"
#include "monsters/MonManage.h"
#include "monsters/MapMonsters.h"
#include "player/PlayerTestKit.h"
#include "script/CompilerTestKit.h"
#include "script/actions/MapThreadKit.h"
#include "script/npc/MyLua.h"
#include "world/creature/CreatureDeathServices.h"

namespace quarn::test {

// Summons are made by the map's monster manager beside their owner.
class LuaKitDeathWorld : public ICreatureDeathWorld {
 public:
  LuaKitDeathWorld() { SetCreatureDeathWorld(this); }
  ~LuaKitDeathWorld() override { SetCreatureDeathWorld(nullptr); }
  TBaseObject* RegenMonsterByName(TEnvirnoment* envir, std::int32_t x, std::int32_t y, const std::string& name,
                                  TBaseObject* owner) override {
    TMonManage* mm = MonManageOf(envir);
    if (!mm) return nullptr;
    TBaseObject* const holder = owner;
    return mm->RegenMonsterByName(x, y, name, false, owner ? static_cast<std::int8_t>(owner->m_btDirection) : 0,
                                  owner ? &holder : nullptr);
  }
};

class LuaMonsterTest : public map_thread_kit::MapThreads {
 protected:
  void SetUp() override {
    MapThreads::SetUp();
    InstallLuaHost();
    Publish({MonDef("Hen", 51), MonDef("Deer", 52), MonDef("Boss", 80, 1000, 1), MonDef("Mon", 80),
             MonDef("Cart", 128), MonDef("Sprite", 80)});
    lua = std::make_unique<TMyLua>(env.Envir());
    lua->NpcIdx = npc.get();
    OnWorld([&] {
      player->SetConnection(7, 0, 3);
      player->Abil().m_WAbil.HP = player->Abil().m_WAbil.MaxHP = 100;
    });
    TLuaHostWorld w;
    w.OnlinePlayers = [this](std::vector<TPlayObject*>& out) { out = online; };
    SetLuaHostWorld(std::move(w));
  }
  void TearDown() override {
    SetLuaHostWorld({});
    OnWorld([&] {
      for (TBaseObject* s : player->m_SlaveList) {
        if (!ValidCret(s)) continue;
        MonManageOf(s->m_PEnvir)->delMon(s);
        s->m_PEnvir->DeleteFromMap(s->m_nCurrX, s->m_nCurrY, OS_MOVINGOBJECT, s);
        delete s;
      }
      player->m_SlaveList.clear();
      player->m_ObjCar = nullptr;
    });
    OnWorld([&] { lua.reset(); });
    SetMyLuaOpener(nullptr);
    MapThreads::TearDown();
  }
  // Runs a chunk inside a run of the state on A's thread.
  void Lua(const std::string& code) {
    OnWorld([&] {
      TMyLuaRun run(*lua);
      lua_State* L = lua->FLuaState();
      ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
      lua_settop(L, 0);
    });
  }
  // A global of the state as text ("<nil>", "true", "false" or the value).
  std::string G(const char* name) {
    std::string s;
    OnWorld([&] {
      lua_State* L = lua->FLuaState();
      lua_getglobal(L, name);
      if (lua_isboolean(L, -1))
        s = lua_toboolean(L, -1) ? "true" : "false";
      else if (lua_isstring(L, -1))
        s = lua_tostring(L, -1);
      else
        s = lua_isnil(L, -1) ? "<nil>" : "<other>";
      lua_pop(L, 1);
    });
    return s;
  }
  void Set(const char* name, const std::string& v) {
    OnWorld([&] {
      lua_State* L = lua->FLuaState();
      lua_pushlstring(L, v.data(), v.size());
      lua_setglobal(L, name);
    });
  }
  // count monsters of a spawn entry on a map (made on its own thread).
  std::vector<TBaseObject*> Spawn(TEnvirnoment* e, const std::string& name, int count, int x = 20, int y = 20,
                                  int range = 3) {
    std::vector<TBaseObject*> made;
    auto work = [&] {
      TMonManage& mm = *MonManageOf(e);
      const TMonInfo* def = reg.GetMonInfo(std::string_view(name));
      TMonGenInfo* entry = AddEntry(mm, name, def ? def->wRace : 0, count, x, y, range);
      mm.RegenMonsters(entry, count);
      for (TBaseObject* o : entry->CertList) made.push_back(o);
    };
    if (e == b)
      OnB(work);
    else
      OnWorld(work);
    return made;
  }
  // A line on any channel.
  bool LogHas(const std::string& fragment) const {
    for (const auto& l : env.log.Lines())
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  static std::string Id(const TBaseObject* o) { return LuaObjIdent(o); }
  std::vector<TSentMsg> Sent(std::int32_t ident) {
    std::vector<TSentMsg> out;
    for (const TSentMsg& m : gateOut.Sent())
      if (m.head.Ident == ident) out.push_back(m);
    return out;
  }

  LuaKitDeathWorld deaths;
  ScriptEnvKit env;
  std::unique_ptr<TMyLua> lua;
  std::vector<TPlayObject*> online;
  CaptureGate gateOut;
};

}  // namespace quarn::test
