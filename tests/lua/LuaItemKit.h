#pragma once
// The item host functions' fixture: the item actions' real player (bag,
// body, boxes, storage, money) on an open map with their definitions and
// boxes, the recording item log and mail, a seeded random source, and a
// Lua state of the NPC "Grocer" with the host's table. The player's
// identity is the global P.
#include <lua.hpp>

#include <memory>
#include <string>

#include "foundation/TextCoding.h"
#include "lua/LuaParts.h"
#include "lua/host/LuaHost.h"
#include "script/CompilerTestKit.h"
#include "script/actions/ItemActionTestKit.h"
#include "script/npc/MyLua.h"

namespace quarn::test {

// Definitions of these tests (beside the item actions' own).
constexpr int kLuaBead = 1261, kLuaShield = 1262, kLuaBoxes = 1265, kLuaLongName = 1266;
// 21 characters of two bytes each on the game's code page (42 bytes).
inline const std::string kLuaLongItemName =
    "长长长长长长长长长长长长长长长长长长长长剑";

class LuaItemTest : public ItemActionTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    ItemActionTest::ExtraDefs(def);
    TItem& bead = def(kLuaBead, "LuaBead", 49, 0);
    bead.DuraMax = 7;
    bead.btRecordLog = 1;
    def(kLuaShield, "LuaShield", 5, 0).DuraMax = 3000;
    def(kLuaBoxes, "LuaBoxes", 200, 20).Shape = 1;
    def(kLuaLongName, kLuaLongItemName, 0, 0);
  }
  void ExtraTables(TItemTables& t) override {
    ItemActionTest::ExtraTables(t);
    // Each of these boxes pays 10 of the currency.
    TBoxItem b;
    b.nBoxID = kLuaBoxes;
    b.ItemList = {BoxEntry(kActCurrency, 10)};
    std::size_t pos = 0;
    t.m_BoxList.BinarySearch(kLuaBoxes, pos);
    t.m_BoxList.Insert(pos, b);
  }
  void SetUp() override {
    ItemActionTest::SetUp();
    InstallLuaHost();
    lua = std::make_unique<TMyLua>(env.Envir());
    lua->NpcIdx = &npc;
  }
  void TearDown() override {
    lua.reset();
    SetMyLuaOpener(nullptr);
    ItemActionTest::TearDown();
  }
  lua_State* L() { return lua->FLuaState(); }
  // The player with the global P set to its identity.
  TPlayObject* Hero(const std::string& name = "Hero1") {
    TPlayObject* p = Player(name);
    SetGlobal("P", LuaIdentText(p->FStru));
    return p;
  }
  void Lua(const std::string& code) {
    TMyLuaRun run(*lua);
    // Lua sees the game's texts as GBK.
    const std::string gbk = Utf8ToGbk(code);
    ASSERT_EQ(luaL_dostring(L(), gbk.c_str()), LUA_OK) << lua_tostring(L(), -1);
    lua_settop(L(), 0);
  }
  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(L(), value.data(), value.size());
    lua_setglobal(L(), name);
  }
  // A global as (UTF-8) text; "<nil>" for nil, "true"/"false" for booleans.
  std::string G(const char* name) {
    lua_getglobal(L(), name);
    std::string s;
    if (lua_isboolean(L(), -1))
      s = lua_toboolean(L(), -1) ? "true" : "false";
    else if (lua_isstring(L(), -1))
      s = GbkToUtf8(lua_tostring(L(), -1));
    else
      s = lua_isnil(L(), -1) ? "<nil>" : "<other>";
    lua_pop(L(), 1);
    return s;
  }
  // Runs one call and answers its results as "n:r1,r2,..." (n the count).
  std::string Call(const std::string& call) {
    Lua("local r = table.pack(" + call + ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end "
        "res = r.n .. ':' .. table.concat(t, ',')");
    return G("res");
  }
  static std::string Ident(const TUserItem* it) { return it ? LuaIdentText(it->FStru) : std::string("0"); }

  ScriptEnvKit env;
  std::unique_ptr<TMyLua> lua;
};

}  // namespace quarn::test
