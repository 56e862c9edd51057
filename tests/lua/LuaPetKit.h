#pragma once
// The pet host functions' fixture: the pet tests' world (the player
// "Owner" with a real pet manager, the pet kinds Pup and Owl, the kind
// Rock that is no pet, pet items, captured saves, an injected clock), the
// pet kind Hound of 999 HP, two attack definitions (11 plain, 12 heals
// others), and the NPC "Keeper"'s Lua state with the host's table. The
// owner's identity is the global P.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "companions/PetKit.h"
#include "engine/user/CustomMonAttack.h"
#include "foundation/TextCoding.h"
#include "lua/LuaParts.h"
#include "lua/host/LuaHost.h"
#include "monsters/npc/NormNpc.h"
#include "script/CompilerTestKit.h"
#include "script/npc/MyLua.h"

namespace quarn::test {

inline constexpr int kHoundIdx = 4;
inline constexpr int kPetAttackPlain = 11, kPetAttackHeals = 12;

class LuaPetTest : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    auto table = std::make_shared<TMonsterTable>();
    for (const auto& d : reg.MonsterList()->Entries()) table->Add(d);
    auto hound = std::make_shared<TMonInfo>();
    hound->Idx = kHoundIdx;
    hound->sName = "Hound";
    hound->wRace = 999;
    hound->nHP = 999;
    hound->wAppr = 104;
    hound->wWalkSpeed = 600;
    hound->wAttackSpeed = 600;
    table->Add(hound);
    reg.SetMonsterList(table);
    auto attacks = std::make_shared<TCustomMonAttackTable>();
    for (auto [id, flag] : {std::pair{kPetAttackPlain, 0}, std::pair{kPetAttackHeals, 3}}) {
      auto a = std::make_shared<TCustomMonAttack>();
      a->nID = id;
      a->nFlag = static_cast<std::uint8_t>(flag);
      (*attacks)[id] = a;
    }
    reg.SetCustomMonAttackList(attacks);
    InstallLuaHost();
    npc.m_sCharName = "Keeper";
    lua = std::make_unique<TMyLua>(env.Envir());
    lua->NpcIdx = &npc;
    SetGlobal("P", LuaObjIdent(owner));
  }
  void TearDown() override {
    lua.reset();
    SetMyLuaOpener(nullptr);
    PetTest::TearDown();
  }
  lua_State* L() { return lua->FLuaState(); }
  void Lua(const std::string& code) {
    TMyLuaRun run(*lua);
    const std::string gbk = Utf8ToGbk(code);
    ASSERT_EQ(luaL_dostring(L(), gbk.c_str()), LUA_OK) << lua_tostring(L(), -1);
    lua_settop(L(), 0);
  }
  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(L(), value.data(), value.size());
    lua_setglobal(L(), name);
  }
  // Runs one call and answers its results as "n:r1,r2,..." (n the count;
  // texts as UTF-8).
  std::string Call(const std::string& call) {
    Lua("local r = table.pack(" + call + ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end "
        "res = r.n .. ':' .. table.concat(t, ',')");
    lua_getglobal(L(), "res");
    std::string s = lua_isstring(L(), -1) ? GbkToUtf8(lua_tostring(L(), -1)) : "<none>";
    lua_pop(L(), 1);
    return s;
  }
  // The answer of a call that returns one pet.
  static std::string One(const TBaseObject* pet) { return "1:" + LuaObjIdent(pet); }
  // A log line on any channel (the script environment's capture is the
  // sink in use).
  bool Logged(const std::string& fragment) const {
    for (const auto& l : env.log.Lines())
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  // The owner's texts since the last clear of the gate.
  std::size_t TextCount() { return Lines().size(); }

  ScriptEnvKit env;
  TNormNpc npc;
  std::unique_ptr<TMyLua> lua;
};

}  // namespace quarn::test
