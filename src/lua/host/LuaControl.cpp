// Script control from Lua: labels of text-script merchants, single text
// commands, labels for groups, guilds and maps, delayed jumps, the dialog,
// variable tags, GM commands and the tick counter.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "lua/host/HostFunctions.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayTimedScript.h"
#include "player/PlayerParts.h"
#include "script/QuestLine.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptPaths.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/AssistChat.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

// The text-script command that makes an NPC (CREATENPC).
constexpr std::int32_t kCtlCreateNpcCode = 194;
// Pieces of callscript's label text kept: the label and four parameters.
constexpr std::size_t kCtlCallPieces = 5;
// Parameters of callscriptex and callcheckscriptex.
constexpr int kCtlActionParams = 15;
constexpr int kCtlConditionParams = 10;
// GM commands of scripts run at this level.
constexpr std::uint8_t kCtlGmLevel = 10;
// Texts after the command word of gmexecute.
constexpr int kCtlGmTexts = 10;
// cleardelaygoto's label: at most this many characters.
constexpr std::size_t kCtlShortText = 255;

// The NPC the script runs for, or null once it is no longer live; callers must handle null.
TNormNpc* CtlLiveNpc(TMyLua& lua) { return lua.NpcIdx && ValidNpc(lua.NpcIdx) ? lua.NpcIdx : nullptr; }

// The number a text begins with, decimal or hexadecimal ("0x", "$"); 0
// when it begins with none.
std::int64_t CtlLeadingInt(const std::string& s) {
  // Reads a sign, then a base prefix, then digits up to the first character that is no digit of
  // that base: "12ab" gives 12, "-0x1F" gives -31, "$1F" gives 31, and "abc" or a lone "$" gives
  // 0.
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int base = 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  // Summed unsigned, so a number too long wraps around instead of being signed overflow, which is
  // undefined in C++.
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int d = -1;
    if (std::isdigit(c)) d = c - '0';
    else if (base == 16 && std::isxdigit(c)) d = std::tolower(c) - 'a' + 10;
    if (d < 0) break;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  const auto n = static_cast<std::int64_t>(v);
  return neg ? -n : n;
}

// Parameters count from 1 and begin at Lua argument 3, since 1 is the object and 2 the command:
// Param(1) is argument 3. Each is kept as text and as its leading number. Missing arguments are
// written too, so call this after the command text is parsed, as it replaces any parameters the
// parse had set.
template <class TInfo>
void CtlSetParams(TInfo& info, lua_State* L, int count) {
  for (int n = 1; n <= count; ++n) {
    info.Param(n) = LuaArgText(L, n + 2);
    info.NParam(n) = CtlLeadingInt(info.Param(n));
  }
}

// callscript's file name: "/" as "\", one leading "\" dropped, and a
// leading "X\" dropped too.
std::string CtlScriptName(std::string s) {
  // "/X/shop" becomes "\X\shop", then "X\shop", then "shop". The last step tests only for a
  // backslash in second place, so any single leading character goes: "a\shop" also gives "shop".
  std::replace(s.begin(), s.end(), '/', '\\');
  if (!s.empty() && s[0] == '\\') s.erase(0, 1);
  if (s.size() >= 2 && s[1] == '\\') s.erase(0, 2);
  return s;
}

// A merchant that is dead or already a ghost counts as absent, which lets CallScript go on to make
// a new one.
TMerchant* CtlMerchantOn(TEnvirnoment* e, const std::string& name) {
  TNpcManage* m = NpcManageOf(e);
  TMerchant* found = m ? m->FindMerchantByName(name) : nullptr;
  return found && ValidCret(found) && !found->MsgIsGhost() ? found : nullptr;
}

void CtlRunLabel(TMerchant* m, TPlayObject* p, const std::string& label) {
  TScriptPlayerRef ref(p);
  GotoLable(*m, ref.get(), label);
}

}  // namespace

// Runs a label of a text-script merchant, named by argument 2, on the player's map. A merchant
// already there runs the label; otherwise one is made from the script file first. Work on the map
// belongs to the map's thread, so from another thread both steps are handed over as messages. No
// path returns a value to Lua.
int CallScript(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "CallScript");
  if (!p) {
    OutScriptLogF("对象获取或转换失败;%s", lua.GetCurLabel().c_str());
    return 0;
  }
  const std::string npcName = LuaArgText(L, 2);
  if (npcName.empty()) {
    OutScriptLogF("NPC文件名为空;%s", lua.GetCurLabel().c_str());
    return 0;
  }
  const std::string fileName = CtlScriptName(npcName);
  std::string rel = "Market_Def/" + fileName + ".txt";
  std::string path;
  // The name comes from a script, so the path is resolved under the server's directory before the
  // file is looked for. The check runs even when the merchant already exists.
  if (!ResolveRealUnderRoot(lua.m_sEnvirDir, rel, path, "NPC script") || !FileExists(path)) {
    OutScriptLogF("NPC加载错误 %s  File not Exist", (lua.m_sEnvirDir + "Market_Def\\" + fileName + ".txt").c_str());
    return 0;
  }
  const std::string text = LuaArgText(L, 3);
  std::vector<std::string> pieces;
  {
    // Empty pieces are kept so that positions hold: "@a,,b" gives "@a", "" and "b". An empty text
    // still gives one empty piece, so pieces[0] exists.
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text.find(',', start);
      pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const std::string label = pieces[0];
  // "@buy,3,5" puts "3" in m_sCustParam[0] and "5" in [1]. Slots without a piece are left as they
  // were, and pieces after the fifth are ignored.
  for (std::size_t i = 1; i < pieces.size() && i < kCtlCallPieces; ++i) p->m_sCustParam[i - 1] = pieces[i];
  if (label.empty()) {
    OutScriptLogF("执行标签为空;%s", lua.GetCurLabel().c_str());
    return 0;
  }
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps ? maps->FindMap(p->m_sMapName) : nullptr;
  if (!e) {
    OutScriptLog("玩家所在环境不存在");
    return 0;
  }
  // A map without a thread counts as belonging to the caller.
  const bool onThread = !e->m_ehr || e->m_ehr->IsCurrentThread();
  // Looked up by the name as the script gave it, not by the shortened file name. The record below
  // carries the same text in sParam1, so a later call can find the merchant made here.
  if (TMerchant* m = CtlMerchantOn(e, npcName)) {
    // From another thread the label travels as a message through the player, with the merchant's
    // address packed in an integer.
    if (onThread)
      CtlRunLabel(m, p, label);
    else
      p->Msg().SendMsg(lua.NpcIdx, RM_THR_GOTOLABLE, 0, 0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(m)),
                       0, label);
    return 0;
  }
  auto record = std::make_unique<TQuestActionInfo>();
  record->nCMDCode = kCtlCreateNpcCode;
  record->sParam1 = npcName;
  record->sParam2 = p->m_sMapName;
  record->nParam3 = record->nParam4 = record->nParam5 = -1;
  record->sParam6 = fileName;
  record->sParam7 = "1";
  record->nParam7 = 1;
  record->sParam10 = label;
  record->sOtherPlayer = p->m_sCharName;
  // A null or different thread object gives null here, so on a map without a world thread no
  // merchant is made; the record is freed by its unique_ptr.
  auto* thread = dynamic_cast<TEnvirThread*>(e->m_ehr);
  if (!thread) return 0;
  // On the map's thread the merchant is made at once and looked up again, and the label runs only
  // if that succeeded. Elsewhere release() gives the record up to the posted message, so this
  // function must not touch it afterwards; without a pool the unique_ptr still frees it.
  if (onThread) {
    thread->CreateNpc(e, *record, false);
    if (TMerchant* m = CtlMerchantOn(e, npcName)) CtlRunLabel(m, p, label);
  } else if (TThreadPool* pool = thread->WorkerPool()) {
    // The map's thread makes it; the label waits for the next call.
    pool->PostMsg(TM_CREATENPC, reinterpret_cast<std::uint64_t>(e), record.release());
  }
  return 0;
}

// Runs one text-script command, argument 2, as the current NPC for the player, with up to 15
// parameters from argument 3 on. Without a text, a live NPC or a known command it does nothing.
int CallScriptEx(TMyLua& lua, lua_State* L) {
  TBaseObject* obj = GetBaseObj(lua, L, "CallScriptEx");
  auto* p = dynamic_cast<TPlayObject*>(obj);
  if (!p) {
    OutErrorLog(StrFormat("lua.CallScriptEx 错误的对象类型; %s", GetCurLable(lua, L).c_str()));
    return 0;
  }
  const std::string text = LuaArgText(L, 2);
  TNormNpc* npc = CtlLiveNpc(lua);
  if (text.empty() || !npc) return 0;
  TQuestActionInfo& info = lua.QuestActionInfo();
  // The record belongs to the Lua host and is reused by each call, so it is emptied first;
  // otherwise fields of the previous command could remain.
  info = TQuestActionInfo{};
  if (!QuestAction(text, info)) return 0;
  CtlSetParams(info, L, kCtlActionParams);
  TScriptPlayerRef ref(p);
  GotoLableRun(*npc, ref.get(), lua.QuestAction);
  return 0;
}

int CallCheckScriptEx(TMyLua& lua, lua_State* L) {
  TBaseObject* obj = GetBaseObj(lua, L, "CallCheckScriptEx");
  // No creature is allowed here, and the check then runs with NonePlayObject(). A creature that is
  // not a player is an error and is thrown, where CallScriptEx only logs it.
  TPlayObject* p = obj ? dynamic_cast<TPlayObject*>(obj) : NonePlayObject();
  if (obj && !p) throw std::runtime_error("the object is not a player: " + obj->m_sCharName);
  const std::string text = LuaArgText(L, 2);
  TNormNpc* npc = CtlLiveNpc(lua);
  // An empty text, a missing NPC or an unknown condition returns no value at all; a script that
  // must tell this from a failed check has to test for nil, not just false.
  if (text.empty() || !npc) return 0;
  TQuestConditionInfo& info = lua.QuestConditionInfo();
  info = TQuestConditionInfo{};
  if (!QuestCondition(text, info)) return 0;
  CtlSetParams(info, L, kCtlConditionParams);
  TScriptPlayerRef ref(p);
  const bool ok = GotoLableCheck(*npc, ref.get(), lua.QuestCondit);
  return LuaResult(L, {TLuaValue::Bool(ok)});
}

int GotoLabel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GotoLabel");
  if (!p) return 0;
  const std::int64_t type = LuaArgInt(L, 2);
  std::string label = LuaArgText(L, 3);
  const auto range = static_cast<std::int32_t>(LuaArgInt(L, 4));
  if (label.empty()) return 0;
  // "buy" and "@buy" name the same label.
  if (label[0] != '@') label.insert(0, "@");
  TDispatchWorld w = DispatchWorld();
  // Types 0 and 4 go to the group, 1 and 5 to the guild, the rest up to 7 to the map, and the
  // higher types of each set turn on its extra flag. Here 2 acts like 3 and 6 like 7. The group
  // gets the range whole, while guild and map get its low byte, so 300 arrives as 44. A handler
  // that is not installed is skipped.
  switch (type) {
    case 0:
    case 4:
      if (w.GroupGotoLabel) w.GroupGotoLabel(*p, label, type == 4, range, false);
      break;
    case 1:
    case 5:
      if (w.GuildGotoLabel) w.GuildGotoLabel(*p, label, type == 5, static_cast<std::uint8_t>(range & 0xFF), false);
      break;
    case 2:
    case 3:
    case 6:
    case 7:
      if (w.MapGotoLabel) w.MapGotoLabel(label, p->m_sMapName, p, type >= 6 ? 1 : 0, range & 0xFF, false);
      break;
    default: break;
  }
  return 0;
}

int DelayGoto(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "DelayGoto");
  if (!p) return 0;
  TDelayTime d;
  d.boTimeGoto = true;
  // Stored as the tick at which the jump falls due. The delay is raised to at least 0 before the
  // cast, so a negative one means due at once.
  d.dwTimeGotoTick = GetTickCount64() + static_cast<Tick>(std::max<std::int64_t>(LuaArgInt(L, 2), 0));
  d.sTimeGotoLable = LuaArgText(L, 3);
  d.btChangeMapClear = LuaArgInt(L, 4) == 1;
  d.TimeGotoNPC = lua.NpcIdx;
  // The map at the time of the call is kept beside btChangeMapClear, which is set only when
  // argument 4 is exactly 1.
  d.Envir = p->m_PEnvir;
  p->AddDelayGoto(std::move(d));
  return 0;
}

int ClearDelayGoto(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ClearDelayGoto");
  if (!p) return 0;
  std::string label = LuaArgText(L, 2);
  if (label.size() > kCtlShortText) label.resize(kCtlShortText);
  // "1" is not treated as a label: it only sends the client a message and leaves the player's
  // delayed jumps alone. Other texts, an empty one included, go to ClearDelayTime.
  if (label == "1") {
    p->SendDefMessage(SM_CLEARDELAYGOTO, 0, 0, 0, 0, {});
    return 0;
  }
  p->ClearDelayTime(label);
  return 0;
}

int DelayMsgGoto(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "DelayMsgGoto");
  if (!p) return 0;
  const std::int64_t delay = LuaArgInt(L, 2);
  const std::string label = LuaArgText(L, 3);
  // Needs both a label and a current NPC, since the NPC is handed on with the queued jump.
  if (label.empty() || !lua.NpcIdx) return 0;
  QueueDelayMsgGoto(*p, lua.NpcIdx, lua.NpcIdx, delay, label);
  return 0;
}

int GotoNow(TMyLua& lua, lua_State* L) {
  TBaseObject* obj = GetBaseObj(lua, L, "GotoNow");
  if (!obj || !obj->m_PEnvir) return 0;
  const auto x = static_cast<std::int32_t>(LuaArgInt(L, 2));
  const auto y = static_cast<std::int32_t>(LuaArgInt(L, 3));
  if (x <= 0) return 0;
  auto* p = dynamic_cast<TPlayObject*>(obj);
  if (!p) return 0;
  // An offline player has no client to find the path, so the target is stored on the player;
  // otherwise the client is told to walk there.
  if (p->OffLine()) {
    p->m_naimX = x;
    p->m_naimY = y;
    return 0;
  }
  p->SendDefMessage(SM_SETAUTOFINDPATH, 1, x, y, 0, {});
  return 0;
}

int Stop(TMyLua& lua, lua_State* L) {
  // Only raises a flag on the player; the Lua function that called this carries on.
  if (TPlayObject* p = GetPlayObj(lua, L, "Stop")) p->m_StopFlag = true;
  return 0;
}

int Close(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "Close");
  TNormNpc* npc = CtlLiveNpc(lua);
  if (!p) return 0;
  TScriptPlayerRef ref(p);
  // Without a live NPC the close message goes out with an empty id instead of being dropped.
  if (ref.get()) ref.get()->SendNpcClose(npc ? npc->m_sUserID : std::string());
  return 0;
}

int ParseText(TMyLua& lua, lua_State* L) {
  // The text comes first and the creature second, unlike the other functions here, which take the
  // object as argument 1.
  const std::string text = LuaArgText(L, 1);
  if (text.empty()) return 0;
  const std::string sId = LuaValueText(L, 2);
  // The creature registry alone (no "0" or empty rule); a player another
  // world thread owns is taken as none, like every creature a script names.
  TBaseObject* obj = LuaCretHere(sId, "ParseText");
  auto* p = dynamic_cast<TPlayObject*>(obj);
  TNormNpc* npc = CtlLiveNpc(lua);
  if (!npc) return 0;
  // The player may be null: the text is still expanded, as only the NPC is required.
  TScriptPlayerRef ref(p);
  return LuaResult(L, {TLuaValue::Text(NpcLineVariableText(*npc, ref.get(), text))});
}

int GmExecute(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GmExecute");
  if (!p) return 0;
  std::vector<std::string> texts;
  // Arguments 2 to 11: the command word, then its parameters. Missing ones are expected to be
  // empty and are trimmed below.
  for (int i = 0; i < kCtlGmTexts; ++i) texts.push_back(LuaArgText(L, i + 2));
  // Only the first parameter is replaced by the player's name. This must precede the character
  // check, so that the name is checked too.
  if (SameTextAscii(texts[1], "Self")) texts[1] = p->m_sCharName;
  // Refuses the whole command rather than dropping characters; a line break, for one, would split
  // the log entry written below.
  for (const std::string& t : texts)
    for (unsigned char c : t)
      if (c < 0x20 || c == 0x7F) {
        OutScriptLogF("[Lua] gmexecute refused for %s: a control character in the command", p->m_sCharName.c_str());
        return 0;
      }
  std::string word = texts[0];
  // One leading "@" is optional: "@move" and "move" give the same word.
  if (!word.empty() && word[0] == '@') word.erase(0, 1);
  if (word.empty()) return 0;
  // Only trailing empty parameters are dropped. Those in between stay so that later ones keep
  // their position: "", "5", "", "" becomes "", "5".
  std::vector<std::string> args(texts.begin() + 1, texts.end());
  while (!args.empty() && args.back().empty()) args.pop_back();
  // This joined line is for the log alone; the command gets its word and parameters separately, so
  // a space inside a parameter does not split it.
  std::string line = "@" + word;
  for (const std::string& a : args) line += " " + a;
  OutScriptLogF("[Lua] gmexecute for %s (NPC %s): %s", p->m_sCharName.c_str(), lua.GetCharName().c_str(),
                line.c_str());
  // Runs at the fixed level 10, not at the player's own. The log entry is written beforehand, so
  // it appears even when there is no chat service to run the command.
  if (IAssistChat* chat = GetAssistChat()) chat->RunCommand(p, word, args, kCtlGmLevel);
  return 0;
}

int GetTCount64(TMyLua&, lua_State* L) {
  // Returned as a 64-bit integer, so the count is not cut to 32 bits.
  return LuaResult(L, {TLuaValue::Int64(static_cast<std::int64_t>(GetTickCount64()))});
}

int GetLuaStack2(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "GetLuaStack")) return 0;
  // The stack text must be taken before lua_settop empties the Lua stack. After that the text is
  // the only value left, matching the returned count of 1.
  const std::string s = GetLuaStack(L, false);
  lua_settop(L, 0);
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}

}  // namespace quarn::luahost
