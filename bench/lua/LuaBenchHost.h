#pragma once
// What a Lua benchmark needs around it: a quiet log, the identity
// registries with creature liveness, and the NPC script and Lua hosts;
// all taken down again, in reverse, when it goes.
#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/LuaParts.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "world/creature/BaseObject.h"

namespace quarn {

struct LuaBenchHost {
  LuaBenchHost() {
    SetLogSink(nullptr);
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallNpcScriptHost();
    InstallLuaHost();
  }
  ~LuaBenchHost() {
    SetMyLuaOpener(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  LuaBenchHost(const LuaBenchHost&) = delete;
  LuaBenchHost& operator=(const LuaBenchHost&) = delete;
};

}  // namespace quarn
