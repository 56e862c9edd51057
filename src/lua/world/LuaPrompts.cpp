// Monster definitions, the activity log, the dice prompt, the payment
// prompt and web posts from Lua: each hands one request to another part
// of the server.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/world/DataFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/dispatch/DispatchKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace lua_prompts {

// Looks a monster field up by name and gives its value as a Lua value. The match is exact, so the
// caller upper-cases the name first. A name not in the table gives the text "0", not the number 0
// and not nil.
TLuaValue MonField(const TMonInfo& m, const std::string& field) {
  using V = TLuaValue;
  // A row pairs a script name with a reader. The lambdas capture nothing, so they convert to plain
  // function pointers, and the static table is built once.
  struct TRow {
    const char* name;
    V (*get)(const TMonInfo&);
  };
  // New names must be in upper case, or the upper-cased lookup never finds them. The pairs are not
  // named alike: "AC" and "MAC" read the second value of their pair, while "DC", "MC" and "SC"
  // read the first. "ISBOSS" is reduced to 1 or 0; "BOSSVAL" is the raw field behind that name.
  static const TRow kRows[] = {
      {"IDX", [](const TMonInfo& x) { return V::Int(x.Idx); }},
      {"NAME", [](const TMonInfo& x) { return V::Text(x.sName); }},
      {"RACE", [](const TMonInfo& x) { return V::Int(x.wRace); }},
      {"RACEIMG", [](const TMonInfo& x) { return V::Int(x.wRaceImg); }},
      {"APPR", [](const TMonInfo& x) { return V::Int(x.wAppr); }},
      {"LEVEL", [](const TMonInfo& x) { return V::Int(x.wLevel); }},
      {"LIFEATTRIB", [](const TMonInfo& x) { return V::Int(x.btLifeAttrib); }},
      {"COOLEYE", [](const TMonInfo& x) { return V::Int(x.wCoolEye); }},
      {"EXP", [](const TMonInfo& x) { return V::Int64(x.dwExp); }},
      {"HP", [](const TMonInfo& x) { return V::Int64(x.nHP); }},
      {"MP", [](const TMonInfo& x) { return V::Int64(x.nMP); }},
      {"AC1", [](const TMonInfo& x) { return V::Int64(x.wAC1); }},
      {"AC", [](const TMonInfo& x) { return V::Int64(x.wAC2); }},
      {"MAC1", [](const TMonInfo& x) { return V::Int64(x.wMAC1); }},
      {"MAC", [](const TMonInfo& x) { return V::Int64(x.wMAC2); }},
      {"DC", [](const TMonInfo& x) { return V::Int64(x.wDC1); }},
      {"MAXDC", [](const TMonInfo& x) { return V::Int64(x.wDC2); }},
      {"MC", [](const TMonInfo& x) { return V::Int64(x.wMC1); }},
      {"MAXMC", [](const TMonInfo& x) { return V::Int64(x.wMC2); }},
      {"SC", [](const TMonInfo& x) { return V::Int64(x.wSC1); }},
      {"MAXSC", [](const TMonInfo& x) { return V::Int64(x.wSC2); }},
      {"SPEED", [](const TMonInfo& x) { return V::Int(x.wSpeed); }},
      {"HITPOINT", [](const TMonInfo& x) { return V::Int(x.wHitPoint); }},
      {"WALKSPEED", [](const TMonInfo& x) { return V::Int(x.wWalkSpeed); }},
      {"WALKSTEP", [](const TMonInfo& x) { return V::Int(x.wWalkStep); }},
      {"WALKWAIT", [](const TMonInfo& x) { return V::Int(x.wWalkWait); }},
      {"ATTACKSPEED", [](const TMonInfo& x) { return V::Int(x.wAttackSpeed); }},
      {"ATTRIBUTE", [](const TMonInfo& x) { return V::Int(static_cast<std::int32_t>(x.iAttribute)); }},
      {"COLOR", [](const TMonInfo& x) { return V::Int(x.nColor); }},
      {"REHEALTHCD", [](const TMonInfo& x) { return V::Int(x.nRehealthCd); }},
      {"TYPE", [](const TMonInfo& x) { return V::Int(x.btType); }},
      {"VIEWRANGE", [](const TMonInfo& x) { return V::Int(x.iViewRange); }},
      {"DROPTYPE", [](const TMonInfo& x) { return V::Int(x.iDropType); }},
      {"THROUGH", [](const TMonInfo& x) { return V::Int(x.iThrough); }},
      {"ISBOSS", [](const TMonInfo& x) { return V::Int(x.IsBoss() ? 1 : 0); }},
      {"BOSSVAL", [](const TMonInfo& x) { return V::Int(x.boIsBoss); }},
      {"HOMERATE", [](const TMonInfo& x) { return V::Int(x.nHomeRate); }},
      {"MONPARAM1", [](const TMonInfo& x) { return V::Text(x.m_sMonParam1); }},
      {"ATTACKLIST", [](const TMonInfo& x) { return V::Text(x.sAttackList); }},
  };
  for (const TRow& r : kRows)
    if (field == r.name) return r.get(m);
  return V::Text("0");
}

// Packs the player's values D<first> onwards into one 32-bit word, one byte each, lowest byte
// first: D0 to D3 holding 1, 2, 3, 4 give 0x04030201. The count must not exceed 4, since a fifth
// byte would need a shift by 32.
std::uint32_t PackDice(TPlayObject& p, int first, int count) {
  std::uint32_t v = 0;
  for (int i = 0; i < count; ++i) {
    const int n = first + i;
    // The mask keeps a value inside its own byte: 300 becomes 44, and a negative value cannot
    // spill into its neighbours.
    const auto b = static_cast<std::uint32_t>(p.Vart().GetVar(200 + n, "D" + std::to_string(n)) & 0xFF);
    v |= b << (8 * i);
  }
  return v;
}

// Only plain web addresses are posted.
bool WebAddress(const std::string& url) {
  const std::string lower = LowerAscii(url);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// A lone carriage return counts as well as a lone line feed.
bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace lua_prompts

using namespace lua_prompts;

// Arguments: the monster, then the field name. Without registries or a matching monster the script
// gets no value at all, which differs from the "0" of an unknown field.
int GetDBMonFieldValue(TMyLua&, lua_State* L) {
  TEngineRegistries* regs = MonsterRegistries();
  if (!regs) return 0;
  // The definition stays valid while the table is held.
  std::shared_ptr<const TMonsterTable> keep = regs->MonsterList();
  const std::string key = LuaArgText(L, 1);
  // A key that reads as a number selects by index, so a monster whose name is such a number cannot
  // be reached by name here.
  const TMonInfo* m = IsStringNumber(key) ? regs->GetMonInfo(static_cast<std::int32_t>(std::stoll(key)))
                                           : regs->GetMonInfo(key);
  if (!m) return 0;
  return LuaResult(L, {MonField(*m, UpperAscii(LuaArgText(L, 2)))});
}

// Argument 2 is a number, 3 the text, and 4 to 8 five further numbers that are passed on in that
// order.
int LogActLua(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "LogAct");
  if (!p) return 0;
  std::vector<std::int64_t> numbers;
  for (int i = 4; i <= 8; ++i) numbers.push_back(LuaArgInt(L, i));
  // The current label is added so that the log entry tells which part of the script wrote it.
  const std::string text = LuaArgText(L, 3) + " 执行标签:" + lua.GetCurLabel();
  TScriptActLog log = DispatchActLog();
  // Without an installed log function the entry is dropped, and the script is not told.
  if (log.LogAct)
    log.LogAct(*p, static_cast<std::int32_t>(LuaArgInt(L, 2)), numbers, text);
  return 0;
}

// Returns false to the script when there is no player, true once the message has been handed over;
// true says nothing about the roll itself.
int PlayDice(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "playdice", false);
  if (!p) return LuaResult(L, {TLuaValue::Bool(false)});
  const std::string label = LuaArgText(L, 3);
  // The label is kept on the player before the message goes out, so it is already there when the
  // message is handled.
  p->m_sPlayDiceLabel = label;
  // Ten values, D0 to D9, travel in three words of 4, 4 and 2 bytes. The last word uses its low
  // half: D8 = 5 and D9 = 6 give 0x0605.
  p->uMsg->SendMsg(lua.NpcIdx, RM_PLAYDICE, LuaArgInt(L, 2), PackDice(*p, 0, 4), PackDice(*p, 4, 4),
                   PackDice(*p, 8, 2), label);
  return LuaResult(L, {TLuaValue::Bool(true)});
}

int PullPay(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "PullPay");
  if (!p) return 0;
  p->SendDefMessage(SM_PULLPAY, static_cast<std::int32_t>(LuaArgInt(L, 2)), static_cast<std::int32_t>(LuaArgInt(L, 3)),
                    static_cast<std::int32_t>(LuaArgInt(L, 4)), static_cast<std::int32_t>(LuaArgInt(L, 5)), {});
  return 0;
}

// Arguments: address, parameters, headers as JSON text. Everything is checked before the worker is
// looked up, so a bad request is a script error even when no worker is installed. The script gets
// no result back.
int HttpPost(TMyLua& lua, lua_State* L) {
  const std::string url = LuaArgText(L, 1);
  // An empty address is quietly ignored, while a malformed one is reported.
  if (url.empty()) return 0;
  if (!WebAddress(url) || HasLineBreak(url)) {
    ScriptActionError(L, "httppost");
    return 0;
  }
  // The headers: a JSON object whose names and values hold no line break
  // (nothing else can be sent as headers).
  const std::string headText = LuaArgText(L, 3);
  // With exceptions turned off, broken JSON yields a discarded value, which is not an object; the
  // one test below thus refuses both broken text and valid text such as "[1]". Empty text means no
  // headers.
  const nlohmann::json head = headText.empty() ? nlohmann::json::object()
                                               : nlohmann::json::parse(headText, nullptr, false);
  if (!head.is_object()) {
    ScriptActionError(L, "httppost");
    return 0;
  }
  // The type test must come before the read, because asking a number or a list for its string
  // would throw.
  for (const auto& [k, v] : head.items())
      if (HasLineBreak(k) || (v.is_string() && HasLineBreak(v.get<std::string>()))) {
        ScriptActionError(L, "httppost");
        return 0;
      }
  ILuaHttpPost* worker = LuaHostWorld()->HttpPost;
  if (!worker) {
    LuaHostWorldMissing("HTTP post worker (script requests are not sent)");
    return 0;
  }
  auto msg = std::make_unique<TLuaHttpMsg>();
  msg->sUrl = url;
  msg->sParam = LuaArgText(L, 2);
  // The original text is passed on, not the parsed object, which served the checks alone.
  msg->sHead = headText;
  // Index 0 stands for a script that runs without an NPC.
  msg->nNPCIdx = lua.NpcIdx ? lua.NpcIdx->m_nIdx : 0;
  // The worker takes ownership here; msg is empty afterwards.
  worker->Post(std::move(msg));
  return 0;
}

}  // namespace quarn::luahost
