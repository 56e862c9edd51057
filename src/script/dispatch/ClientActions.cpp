// Client dialogs, buttons, red-dot marks, the task bar, effects and sounds,
// and the NPC's timed line.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace client_actions {

// Compact one-line output with non-ASCII text left as UTF-8. The replace handler puts U+FFFD in
// place of invalid UTF-8 bytes; with the library's default handler dump would throw on such script
// text.
std::string JsonText(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Only the exact pair "%d" is a placeholder; other text, including any other percent sign, is
// copied through. Values are used in order, surplus ones are ignored and missing ones print as 0:
// "a%d,%d" with {7} gives "a7,0". Numbers keep their full 64 bits.
std::string Fmt(const char* fmt, const std::vector<std::int64_t>& v) {
  std::string out;
  std::size_t k = 0;
  for (const char* c = fmt; *c; ++c) {
    if (c[0] == '%' && c[1] == 'd') {
      out += std::to_string(k < v.size() ? v[k] : 0);
      ++k;
      // Skips the 'd'; the loop's own step has only moved past the '%'.
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

// Parameters 1 to 10 become the keys "Param1" to "Param10", but an empty one gets no key at all.
// With only 1 and 3 filled the body holds Param1 and Param3, so the numbering still matches the
// script line.
void ActionOfOpenMerChantDLg(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::json j;
  j["UserID"] = npc.m_sUserID;
  j["Cmd"] = "OPENMERCHANTBIGDLG";
  for (int n = 1; n <= 10; ++n)
    if (!a.Param(n).empty()) j["Param" + std::to_string(n)] = a.Param(n);
  p->SendDefMessage(SM_NPCOPENBIGDLG, 0, 0, 0, 0, JsonText(j));
}

// Works through the script-player interface alone, so a live check is enough and no TPlayObject is
// looked up.
void ActionOfCloseMerchantBigDlg(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo&) {
  if (LiveScriptPlayer(player)) player->SendNpcClose(npc.m_sUserID);
}

void ActionOfOpenWebSite(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->SendDefMessage(SM_OPENWEB, 0, 0, 0, 0, JsonText({{"url", a.sParam1}}));
}

// The first parameter goes out as a JSON number and the other three as strings. Unlike the big
// dialog above, empty parameters are still sent, so the four keys are present in each message.
void ActionOfOpenWindows(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::json j;
  j["id"] = a.nParam1;
  j["param"] = a.sParam2;
  j["param2"] = a.sParam3;
  j["extension"] = a.sParam4;
  p->SendDefMessage(SM_OPEWINDOWS, 0, 0, 0, 0, JsonText(j));
}

// The first six parameters must be filled, and this is checked before the player is looked up, so
// a bad line is reported first. Parameters 7 to 9 may be empty but keep their separators, which
// holds each field at a fixed position: six filled ones give "a|b|c|d|e|f|||".
void ActionOfAddButtoNpc(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  for (int n = 1; n <= 6; ++n)
    if (a.Param(n).empty()) {
      ScriptActionError(npc, player, "", a, "ActionOfAddButtoNpc 异常");
      return;
    }
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  std::string body = a.sParam1;
  for (int n = 2; n <= 9; ++n) body += "|" + a.Param(n);
  p->SendDefMessage(SM_SENDPCADDBUT, 0, 0, 0, 0, body);
}

void ActionOfDelButtoNpc(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (a.sParam1.empty()) {
    ScriptActionError(npc, player, "", a, "ActionOfDelButtoNpc 异常");
    return;
  }
  if (TPlayObject* p = DispatchPlayOf(player)) p->SendDefMessage(SM_SENDPCDELBUT, 0, 0, 0, 0, a.sParam1);
}

// A parameter read as the variable it names, else as written.
std::string ValueOrSelf(TPlayObject& p, const std::string& s) {
  std::string v = GetValueOfName(s, p.VarActor());
  // An empty lookup result counts as "not a variable", so a variable holding an empty string also
  // yields the text as written.
  return v.empty() ? s : v;
}

void ActionOfDelButtonShow(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  if (a.sParam1.empty()) {
    ScriptActionError(npc, player, "", a, "DELBUTSHOW");
    return;
  }
  const std::string v = ValueOrSelf(*p, a.sParam1);
  // The key is built from the resolved value, not from the parameter's text: if the parameter
  // names a variable holding 12, the entry "0#12" goes. Erasing a key that is not there changes
  // nothing, and the client is told either way.
  p->m_BtnNpcCallList.erase("0#" + v);
  p->SendDefMessage(SM_ADDBUTTONSHOW, 1, Str_ToInt64(v, 0), 0, 0, {});
}

// Serves two commands: code 602 deletes a mark and needs two parameters, any other code sets one
// and needs four. Those required parameters may each name a variable. When setting, the fifth is
// appended as a number and the sixth as plain text, neither checked nor resolved, so a body looks
// like "a,b,c,d,5,f"; a delete sends just "a,b". The first number of the message tells the client
// which case it is: 1 delete, 0 set.
void ActionOfRedDot(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const bool del = a.nCMDCode == 602;
  const int need = del ? 2 : 4;
  for (int n = 1; n <= need; ++n)
    if (a.Param(n).empty()) {
      ScriptActionError(npc, player, "", a, del ? "REDDEL" : "REDDOT");
      return;
    }
  std::string body;
  for (int n = 1; n <= need; ++n) body += (n > 1 ? "," : "") + ValueOrSelf(*p, a.Param(n));
  if (!del) body += "," + std::to_string(a.nParam5) + "," + a.sParam6;
  p->SendDefMessage(SM_REDDOT, del ? 1 : 0, 0, 0, 0, body);
}

void ActionOfTaskTopShow(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->SendDefMessage(SM_TASKTOPSHOW, 0, a.nParam1, 0, 0, {});
}

// The line is not sent as plain speech: the text travels inside a JSON object together with the
// NPC's id, name and index, and that object is handed over as the merchant's message.
void ActionOfTimer(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::json j;
  j["UserID"] = npc.m_sUserID;
  j["Name"] = npc.m_sCharName;
  j["sMsg"] = a.sParam1;
  j["index"] = npc.m_nIdx;
  p->SendMerchantSayMsg(&npc, npc.m_nIdx, JsonText(j));
}

// On the line's subject: the monster of the target word "M" while it
// lives, else the player.
void DoPlayEffect(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // The subject is null when there is neither a valid monster nor a live player, and then nothing
  // is shown. The last argument is a flag, on for any positive sixth parameter.
  if (TBaseObject* o = DispatchSubject(ctx))
    o->AddPeopleEffect(a.sParam1, static_cast<std::int32_t>(a.nParam2), static_cast<std::int32_t>(a.nParam3),
                       static_cast<std::int32_t>(a.nParam4), static_cast<std::int32_t>(a.nParam5), a.nParam6 > 0);
}

// Works on the player alone, by the same effect name that DoPlayEffect passes as its first
// parameter; an effect placed on a monster is not reached from here.
void ActionOfClearPlayEffect(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->DelPeopleEffect(a.sParam1);
}

// Who of a scope takes screen effects.
bool TakesScreenEffects(TPlayObject* r) {
  // The null test must stay first, since the entries of a receiver list are passed in unchecked.
  return r && !r->m_boGhost && r->ReadyRun() && !r->m_boFilterGlobalMsg && !r->m_boDummyObject;
}

// The seventh parameter does double duty: it is sent whole as nPlayMode, and its low byte picks
// the receivers through GetPlayObjectList. A value of 1 therefore reaches everyone online, and 257
// does too, while the client still reads 257 as the mode. An effect item id below 1 sends nothing.
void ActionOfScrEffectClient(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.nParam1 < 1) return;
  const std::string text =
      Fmt("{\"nEffectItemId\":%d,\"nEffectId\":%d,\"nClientX\":%d,\"nClientY\":%d,\"nPlaySpeed\":%d,"
          "\"nPlayCount\":%d,\"nPlayMode\":%d}",
          {a.nParam1, a.nParam2, a.nParam3, a.nParam4, a.nParam5, a.nParam6, a.nParam7});
  std::vector<TPlayObject*> list;
  GetPlayObjectList(p, static_cast<std::int32_t>(a.nParam7 & 0xFF), list);
  for (TPlayObject* r : list)
    if (TakesScreenEffects(r)) r->SendDefMessage(SM_SCREFFECTS, 0, 0, 0, 0, text);
}

// Here the scope comes from the second parameter, not the seventh as when the effect is shown. To
// clear an effect for everyone who got it, the script has to name the same scope in that place. A
// scope outside 0 to 4 gives an empty list and no message.
void ActionOfDelEffectClient(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const std::string text = Fmt("{\"nEffectItemId\": %d}", {a.nParam1});
  std::vector<TPlayObject*> list;
  GetPlayObjectList(p, static_cast<std::int32_t>(a.nParam2 & 0xFF), list);
  for (TPlayObject* r : list)
    if (TakesScreenEffects(r)) r->SendDefMessage(SM_DELEFFECTS, 0, 0, 0, 0, text);
}

void ActionOfCollimator(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  // The script's second parameter is passed ahead of its first; keep this crossing when touching
  // the call.
  if (TPlayObject* p = DispatchPlayOf(player))
    p->SendCollimator(0, static_cast<std::int32_t>(a.nParam2), static_cast<std::int32_t>(a.nParam1), "无", 0,
                      std::string(), -1);
}

void ActionOfPlayMagicBallEffect(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  p->SendDefMessage(SM_MAGICBALLEFFECT, 0, 0, 0, 0,
                    Fmt("{\"beginNum\":%d,\"count\":%d,\"interval\":%d,\"time\":%d,\"type\":%d,\"drawHWay\":%d,"
                        "\"offsetX\":%d,\"offsetY\":%d,\"n9\":%d,\"n10\":%d}",
                        {a.nParam1, a.nParam2, a.nParam3, a.nParam4, a.nParam5, a.nParam6, a.nParam7, a.nParam8,
                         a.nParam9, a.nParam10}));
}

// CmdPlaySound: mode 0 the player, 1 everyone online, 2 its map, 4 the
// onlookers (as a refresh); other modes nothing.
void ActionOfPlaySound(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  // A missing or unreadable mode becomes -1, which lands in the default case and plays nothing; it
  // does not fall back to mode 0.
  const std::int64_t mode = Str_ToInt64(a.sParam3, -1);
  nlohmann::json j;
  j["id"] = Str_ToInt64(a.sParam1, 0);
  j["playcount"] = Str_ToInt64(a.sParam2, 0);
  const std::string body = JsonText(j);
  std::vector<TPlayObject*> list;
  switch (mode) {
    case 0: p->SendDefMessage(SM_PLAYSOUND, 0, 0, 0, 0, body); return;
    case 1:
    case 2:
      // The script's modes are not the scopes of GetPlayObjectList: mode 2 means the map, which is
      // scope 3 there, while scope 2 would be the guild.
      GetPlayObjectList(p, mode == 1 ? 1 : 3, list);
      // The filter is looser than TakesScreenEffects: only null entries and ghosts are left out,
      // so players who filter global messages are still sent the sound.
      for (TPlayObject* r : list)
        if (r && !r->m_boGhost) r->SendDefMessage(SM_PLAYSOUND, 0, 0, 0, 0, body);
      return;
    case 4: p->SendRefMsg(RM_PLAYSOUND, 0, 0, 0, 0, body); return;
    default: return;
  }
}

}  // namespace client_actions

// Binds command codes to handlers. 601 and 602 share one handler, which tells them apart by the
// code in the action record. 396 uses the Ex form because its handler needs the whole context to
// find a selected monster; the plain form passes only the NPC, the player and the line.
void RegisterClientActions() {
  using namespace client_actions;
  RegisterNpcAction(254, &ActionOfOpenMerChantDLg);
  RegisterNpcAction(502, &ActionOfCloseMerchantBigDlg);
  RegisterNpcAction(352, &ActionOfOpenWebSite);
  RegisterNpcAction(424, &ActionOfOpenWindows);
  RegisterNpcAction(738, &ActionOfAddButtoNpc);
  RegisterNpcAction(739, &ActionOfDelButtoNpc);
  RegisterNpcAction(498, &ActionOfDelButtonShow);
  RegisterNpcAction(601, &ActionOfRedDot);
  RegisterNpcAction(602, &ActionOfRedDot);
  RegisterNpcAction(643, &ActionOfTaskTopShow);
  RegisterNpcAction(318, &ActionOfTimer);
  RegisterNpcActionEx(396, &DoPlayEffect);
  RegisterNpcAction(31, &ActionOfClearPlayEffect);
  RegisterNpcAction(522, &ActionOfScrEffectClient);
  RegisterNpcAction(524, &ActionOfDelEffectClient);
  RegisterNpcAction(523, &ActionOfCollimator);
  RegisterNpcAction(728, &ActionOfPlayMagicBallEffect);
  RegisterNpcAction(423, &ActionOfPlaySound);
}

}  // namespace quarn
