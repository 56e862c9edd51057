#pragma once
// Entry point of the text variable fuzz target: the input is a page text
// for a player, substituted whole (the tag scan and the dispatcher), then
// handed to the dispatcher as one variable name. The parametric forms are
// installed, so names with arguments reach them. A crash, a sanitizer
// report, an exception or a failed check (abort) is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/records/NpcTextScan.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/VariablesList.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/TextVars.h"
#include "world/creature/BaseObject.h"

namespace quarn::fuzz {

inline void TextVarCheck(bool ok) {
  if (!ok) std::abort();
}

inline void TextVarTarget(const std::uint8_t* data, std::size_t size) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  if (!g_VariablesList.load()) InitVariablesList();
  InstallParamForms();
  {
    TNormNpc npc;
    npc.m_sCharName = "FuzzNpc";
    TPlayObject player(true);
    player.m_sCharName = "Fuzz";
    player.m_sChatMsg = "<$CHATMSG><$USERNAME>";
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
      const std::string out = GetLineVariableText(&npc, player, text);
      // Values here are short: the text grows past the size bound by one
      // value at most.
      TextVarCheck(out.size() <= std::max(size, kMaxTaggedTextBytes) + 4096);
      std::string whole = text;
      GetVariableText(&npc, player, whole, text);
    } catch (...) {
      std::abort();
    }
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}

}  // namespace quarn::fuzz
