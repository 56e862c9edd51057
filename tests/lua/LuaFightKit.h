/*
 * Each test starts with fresh magic and buff tables installed into process-wide lookups, and
 * teardown takes those lookups out again. A test adds definitions, runs script text against the
 * globals p and m, then compares the result string or the event lists that the doubles filled. The
 * player and monster doubles turn virtual notifications into short strings, and the host double
 * does the same for label and Lua calls. Because the lookups are shared by the process, setup and
 * teardown have to stay paired.
 */
#pragma once
// The fixture of the skill, combat, buff, health and mode functions: a
// magic table, a buff table, a player (with a buff table) and a monster,
// a function-NPC double that records labels, and a result reader.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "foundation/records/BuffRecords.h"
#include "foundation/records/MagicRecords.h"
#include "lua/LuaHostKit.h"
#include "magic/buff/Buff.h"
#include "monsters/MonManage.h"
#include "foundation/records/MagicRegistry.h"
#include "player/PlayScriptHost.h"
#include "player/move/PlaySpellHooks.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"

namespace quarn::test {

// A player that records what it shows of its health and hit effects.
class FightPlayer final : public TPlayObject {
 public:
  // Records before forwarding, so the entry exists ahead of whatever the base method triggers.
  // Type 1 with value 50 is stored as "1:50"; the third argument is passed on but not recorded.
  void HealthSpellChanged(std::uint8_t t, std::int64_t v, std::int32_t f) override {
    onlookers.push_back(std::to_string(t) + ":" + std::to_string(v));
    TPlayObject::HealthSpellChanged(t, v, f);
  }
  // The entry names this player, the one being told, and not the target: Ann told of type 1 and
  // value 50 gives "Ann>1:50".
  void SendHealthChange(TBaseObject* target, std::int32_t t, std::int64_t v, std::int32_t f) override {
    told.push_back(m_sCharName + ">" + std::to_string(t) + ":" + std::to_string(v));
    TPlayObject::SendHealthChange(target, t, v, f);
  }
  // Unlike the two health methods, this does not call the base, so the effect ends in the list.
  void SendAttackEff(std::uint8_t t, const std::string& who, std::int64_t v) override {
    effects.push_back(std::to_string(t) + ":" + who + ":" + std::to_string(v));
  }
  std::vector<std::string> onlookers, told, effects;
};

// A monster that records its hit effects.
class FightMonster final : public TestCreature {
 public:
  FightMonster() : TestCreature(CRET_MON) {}
  void SendAttackEff(std::uint8_t t, const std::string& who, std::int64_t v) override {
    effects.push_back(std::to_string(t) + ":" + who + ":" + std::to_string(v));
  }
  std::vector<std::string> effects;
};

// The function NPC of every map: records the labels it is asked to run.
class LabelHost final : public IPlayerScriptHost {
 public:
  IWorldNpc* FunctionNpcOf(TEnvirnoment*) override { return npc; }
  void GotoLable(IWorldNpc*, TPlayObject*, const std::string& sLabel) override { labels.push_back(sLabel); }
  // Lua calls share the list with labels, so their relative order can be checked; the "lua:"
  // prefix tells them apart. The arguments are dropped and the caller gets an empty value.
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string& sFunc, const std::vector<std::string>&) override {
    labels.push_back("lua:" + sFunc);
    return {};
  }
  IWorldNpc* npc = nullptr;
  std::vector<std::string> labels;
};

class LuaFightTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    magics = std::make_shared<TMagicTable>();
    regs.SetMagicList(magics);
    SetMonsterRegistries(&regs);
    SetProcessMagicRegistry(&regs.Magics());
    FightRegs() = &regs;
    // The lambda captures nothing and reads the registries through the static slot, which
    // therefore has to be filled before a lookup runs.
    SetPlayerMagicLookup([](std::int32_t id) { return FightRegs()->FindMagic(id); });
    buffs = std::make_shared<TBuffConfigTable>();
    SetBuffConfigList(buffs);
    players.push_back(std::make_unique<FightPlayer>());
    p = static_cast<FightPlayer*>(players.back().get());
    p->m_sCharName = "Ann";
    p->m_sUserID = "U_Ann";
    p->SetConnection(7, 0, 3);
    p->SetBuff(std::make_unique<TBuff>(p));
    p->Abil().m_Abil.MaxHP = 1000;
    p->Abil().m_Abil.MaxMP = 200;
    p->Abil().m_WAbil.MaxHP = 1000;
    // Health starts 100 below its maximum and mana likewise, so both gains and losses can show.
    // The monster starts full.
    p->Abil().m_WAbil.HP = 900;
    p->Abil().m_WAbil.MaxMP = 200;
    p->Abil().m_WAbil.MP = 100;
    mon = std::make_unique<FightMonster>();
    mon->m_sCharName = "Wolf";
    mon->m_sUserID = "77";
    mon->Abil().m_WAbil.MaxHP = 3000;
    mon->Abil().m_WAbil.HP = 3000;
    host.npc = npc.get();
    SetPlayerScriptHost(&host);
    SetGlobal("p", LuaIdentText(p->FStru));
    SetGlobal("m", LuaIdentText(mon->FStru));
  }
  // Lookups are cleared in roughly the reverse of setup. The monster goes while the registries are
  // still installed, and the player is taken off the map before the base teardown.
  void TearDown() override {
    SetPlayerScriptHost(nullptr);
    p->m_PEnvir = nullptr;
    mon.reset();
    SetBuffConfigList(nullptr);
    SetPlayerMagicLookup(nullptr);
    FightRegs() = nullptr;
    SetProcessMagicRegistry(nullptr);
    SetMonsterRegistries(nullptr);
    LuaStateTest::TearDown();
  }
  static TEngineRegistries*& FightRegs() {
    static TEngineRegistries* r = nullptr;
    return r;
  }
  // Definitions are copied when published: edit them, then Publish.
  void Publish() { regs.SetMagicList(magics); }
  // Training needs run from 100 at index 0 to 1000 at index 9. The entry is appended without a
  // check for an existing id, and the returned reference points at the definition held in the
  // magics table.
  TMagic& AddMagic(int id, const char* name, int job = 0) {
    auto m = std::make_shared<TMagic>();
    m->wMagicID = static_cast<std::uint16_t>(id);
    m->sMagicName = name;
    m->btJob = static_cast<std::uint8_t>(job);
    for (int i = 0; i < 10; ++i) m->MaxTrain[i] = 100 * (i + 1);
    magics->push_back(m);
    regs.SetMagicList(magics);
    return *m;
  }
  // The table is keyed by id, so adding the same id again replaces the earlier definition.
  TBuffInfo& AddBuffDef(int id, std::int64_t time, std::uint8_t unit) {
    auto b = std::make_shared<TBuffInfo>();
    b->iBuffId = id;
    b->sName = "buff" + std::to_string(id);
    b->iMaxOverLap = 5;
    b->ttBuffTimeType.iTime = time;
    b->ttBuffTimeType.iTimeUnit = unit;
    (*buffs)[id] = b;
    SetBuffConfigList(buffs);
    return *b;
  }
  // Puts the skill straight into the player's list, with no check that it is defined or already
  // learned.
  void Learn(int id, int level) {
    TSaveUserMagic s;
    s.wMagIdx = static_cast<std::uint16_t>(id);
    s.btLevel = static_cast<std::uint8_t>(level);
    p->m_MagicList.push_back(s);
  }
  // A call's results: "none", or each as nil, true/false, a number or 'text', joined by ",".
  std::string Eval(const std::string& call) {
    // table.pack stores the result count in n, so nil results, even trailing ones, are counted: a
    // call returning 1, nil yields "1,nil".
    Run("r_ = table.pack(" + call + ")");
    lua_getglobal(L(), "r_");
    lua_getfield(L(), -1, "n");
    const lua_Integer n = lua_tointeger(L(), -1);
    lua_pop(L(), 1);
    std::string out = n == 0 ? "none" : "";
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L(), -1, i);
      if (i > 1) out += ",";
      switch (lua_type(L(), -1)) {
        case LUA_TNIL: out += "nil"; break;
        case LUA_TBOOLEAN: out += lua_toboolean(L(), -1) ? "true" : "false"; break;
        case LUA_TNUMBER: out += std::to_string(lua_tointeger(L(), -1)); break;
        case LUA_TSTRING: out += "'" + std::string(lua_tostring(L(), -1)) + "'"; break;
        // Only the sequence part is printed, with each element read as an integer: a table of 3
        // and 4 becomes "{3,4}". Named keys do not appear.
        case LUA_TTABLE: {
          out += "{";
          const lua_Integer len = static_cast<lua_Integer>(lua_rawlen(L(), -1));
          for (lua_Integer k = 1; k <= len; ++k) {
            lua_rawgeti(L(), -1, k);
            out += (k > 1 ? "," : "") + std::to_string(lua_tointeger(L(), -1));
            lua_pop(L(), 1);
          }
          out += "}";
          break;
        }
        default: out += "?";
      }
      // Removing the value puts the packed table back at index -1, where the next lua_rawgeti
      // expects it.
      lua_pop(L(), 1);
    }
    lua_pop(L(), 1);
    return out;
  }
  // The client messages of one ident sent since the last Clear.
  std::vector<TSentMsg> SentOf(std::uint16_t ident) {
    std::vector<TSentMsg> out;
    for (TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident) out.push_back(m);
    return out;
  }

  TEngineRegistries regs;
  std::shared_ptr<TMagicTable> magics;
  std::shared_ptr<TBuffConfigTable> buffs;
  // Points into the players list, which owns the object.
  FightPlayer* p = nullptr;
  std::unique_ptr<FightMonster> mon;
  LabelHost host;
  TEnvirnoment map;
};

}  // namespace quarn::test
