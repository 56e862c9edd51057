// Chat and system lines, centre, scrolling and positioned notices, the
// timed notice and the message box of the NPC scripts.
#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "player/PlayTimedScript.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// Not owned here. It stays null until SetUiSocialSends is called, and the senders reach it through
// UiSocialSends so that a missing one is logged.
IUiSocialSends* g_UiSocialSends = nullptr;

// Invalid UTF-8 in a script text or a name is replaced by a substitute character; with the default
// handler the dump would throw and the line would not be sent.
std::string UiMsgJson(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A parameter that parses as a whole integer (the form test of SENDMSG).
bool UiMsgIsInt(const std::string& s) { return Str_ToInt(s, 0) == Str_ToInt(s, 1); }

// The step through unsigned char is needed because std::tolower is undefined for negative values,
// which bytes above 127 have where char is signed.
char UiMsgLower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A line to the player alone with the given colours and client type; with
// `self` the player is named as its sender ("SendId" is its user id).
void UiMsgLineToPlayer(TPlayObject& p, const std::string& text, std::int64_t fColor, std::int64_t bColor,
                       int type, bool self) {
  nlohmann::ordered_json j;
  j["Msg"] = text;
  j["FColor"] = fColor;
  j["BColor"] = bColor;
  j["Type"] = type;
  if (self) {
    j["SendName"] = p.m_sCharName;
    j["SendId"] = p.m_sUserID;
  }
  p.SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, UiMsgJson(j));
}

void UiMsgNpcSay(TNormNpc& npc, const std::string& text) { npc.SendSayMsg(6, text, npc.m_sCharName, npc.m_sUserID); }

// A player who is on no map gets a placeholder, so the "%m" mark can be filled in without a map.
std::string UiMsgMapDesc(const TPlayObject& p) { return p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string("????"); }

// Table A of SENDMSG: no colours given.
bool UiMsgSendPlain(TNormNpc& npc, TPlayObject& p, std::int64_t type, const std::string& text) {
  // Returns false for a type this table does not know, such as 8, 10 or 11, and ActionOfLineMsg
  // turns that into a script error.
  IWorldSubsystems& w = WorldSubsystems();
  switch (type) {
    case 0: w.SendBroadCastMsg(text); return true;
    case 1: w.SendBroadCastMsg("(*) " + text); return true;
    case 2: w.SendBroadCastMsg("[" + npc.m_sCharName + "]" + text); return true;
    case 3: w.SendBroadCastMsg("[" + p.m_sCharName + "]" + text); return true;
    case 4: UiMsgNpcSay(npc, text); return true;
    case 5: p.SysMsg(text, c_Red, t_Say); return true;
    case 6: p.SysMsg(text, c_Green, t_Say); return true;
    case 7: p.SysMsg(text, c_Blue, t_Say); return true;
    case 9: UiMsgLineToPlayer(p, text, 1, 1, 9, true); return true;
    case 12: w.SendBroadCastMsgColor(text, 1, 1, 12); return true;
    default: return false;
  }
}

// Table B of SENDMSG: both colours given.
bool UiMsgSendColoured(TNormNpc& npc, TPlayObject& p, std::int64_t type, const std::string& text, std::int32_t fc,
                       std::int32_t bc) {
  // The same number can reach other people than in the plain table: type 9 goes to the player
  // alone there and is broadcast here, and type 12 exists only there. Types 2, 3 and 4 take no
  // notice of the colours.
  IWorldSubsystems& w = WorldSubsystems();
  switch (type) {
    case 0: w.SendBroadCastMsgOfFilter(text, fc, bc, 0, {}, {}, 2); return true;
    case 1: w.SendBroadCastMsgOfFilter("(*) " + text, fc, bc, 0, {}, {}, 2); return true;
    case 2: w.SendBroadCastMsg("[" + npc.m_sCharName + "]" + text); return true;
    case 3: w.SendBroadCastMsg("[" + p.m_sCharName + "]" + text); return true;
    case 4: UiMsgNpcSay(npc, text); return true;
    // The three types differ only by their fixed colour in the plain table; with colours given by
    // the script they become one case.
    case 5:
    case 6:
    case 7: UiMsgLineToPlayer(p, text, fc, bc, 0, false); return true;
    case 8: w.SendBroadCastMsgColor(text, fc, bc, 1); return true;
    case 9: w.SendBroadCastMsgColor(text, fc, bc, 2); return true;
    case 10: UiMsgLineToPlayer(p, text, fc, bc, 3, true); return true;
    case 11: UiMsgLineToPlayer(p, text, fc, bc, 4, true); return true;
    default: return false;
  }
}

void ActionOfLineMsg(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  // Negative means no colour given, which sends the line through the plain table.
  std::int32_t fc = -1, bc = -1;
  std::string text = a.sParam2;
  // The two colours are optional, so the parameters shift. A text that is no number gives back the
  // two different defaults and fails the test: with "Hello" in the second place that is the
  // message, with 255 and 0 there the message is in the fourth.
  if (UiMsgIsInt(a.sParam2) && UiMsgIsInt(a.sParam3)) {
    fc = Str_ToInt(a.sParam2, 0);
    bc = Str_ToInt(a.sParam3, 0);
    text = a.sParam4;
  }
  std::string value;
  // Done before the marks are filled in, so a "%s" inside a looked-up value is replaced too. When
  // the lookup fails, the text stays as the script wrote it.
  if (ConditionOfGetValValue(player, text, value)) text = value;
  text = FillLineMsgText(text, p->m_sCharName, p->m_nCurrX, p->m_nCurrY, UiMsgMapDesc(*p), npc.m_sCharName);
  // One negative colour is enough for the plain table, even if the script wrote both: -1 and 0
  // still take the text from the fourth parameter but send it without colours.
  const bool sent = (fc < 0 || bc < 0) ? UiMsgSendPlain(npc, *p, a.nParam1, text)
                                       : UiMsgSendColoured(npc, *p, a.nParam1, text, fc, bc);
  if (!sent) ScriptActionError(npc, player, "", a, "SENDMSG");
}

// The group scope: the owner is found among the online players by account.
void UiMsgToGroup(TPlayObject& p, const std::string& body) {
  // Without installed sends the message is dropped and UiSocialSends logs it. The result of
  // SendGroupText is not used, so a player without a group gets no error.
  if (IUiSocialSends* s = UiSocialSends()) s->SendGroupText(p, body);
}

void UiMsgToGuild(TPlayObject& p, const std::string& body) {
  if (IUiSocialSends* s = UiSocialSends()) s->SendGuildText(p, body);
}

// Does nothing when the player is on no map or the map has no play manager.
void UiMsgToMap(TPlayObject& p, const std::string& body) {
  if (!p.m_PEnvir) return;
  if (TPlayManager* pm = PlayManageOf(p.m_PEnvir)) pm->SendBaroadCast(SM_SYSMESSAGE, 0, 0, 0, 0, body);
}

// Builds the body once and lets the fourth parameter choose who receives it: 0 the player, 1 the
// world, 2 the guild, 4 the map, 5 the player after a clearing message, 7 the group. Other numbers
// send nothing and report nothing.
void ActionOfSendCenterMsg(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::ordered_json j;
  j["Type"] = 6;
  j["FColor"] = a.nParam1;
  j["BColor"] = a.nParam2;
  j["Msg"] = a.sParam3;
  j["Time"] = a.nParam5;
  if (!a.sParam6.empty()) j["Label"] = a.sParam6;
  const std::string body = UiMsgJson(j);
  switch (a.nParam4) {
    case 0: p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, body); break;
    case 1: WorldSubsystems().SendWorldBaroadCastBody(SM_SYSMESSAGE, body); break;
    case 2: UiMsgToGuild(*p, body); break;
    case 4: UiMsgToMap(*p, body); break;
    case 5:
      // Must go out before the new message; sent after it, the clearing could hit the message just
      // delivered.
      p->SendDefMessage(SM_CLEARDELAYGOTO, 0, 0, 0, 0, {});
      p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, body);
      break;
    case 7: UiMsgToGroup(*p, body); break;
    default: break;
  }
}

// Close to ActionOfSendCenterMsg but not interchangeable: here scope 3 is the map and 4 the group,
// where the other uses 4 and 7, and the time field is spelled in lower case.
void ActionOfSendMsgNew(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::ordered_json j;
  j["Type"] = 13;
  j["FColor"] = a.nParam1;
  j["BColor"] = a.nParam2;
  j["Msg"] = a.sParam3;
  j["time"] = a.nParam5;
  const std::string body = UiMsgJson(j);
  switch (a.nParam4) {
    case 0: p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, body); break;
    case 1: WorldSubsystems().SendWorldBaroadCastBody(SM_SYSMESSAGE, body); break;
    case 2: UiMsgToGuild(*p, body); break;
    case 3: UiMsgToMap(*p, body); break;
    case 4: UiMsgToGroup(*p, body); break;
    default: break;
  }
}

// Tags replaced by the NPC's text lookup, at most this many.
constexpr int kMoveMsgMaxTags = 301;

void ActionOfSendMoveMsg(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  std::string text = a.sParam6;
  // Each round cuts the first tag out of what is left after the last one
  // and has the NPC replace it in the text.
  std::size_t from = 0;
  // The bound limits the number of lookups for one message; tags beyond it stay in the text as
  // written.
  for (int round = 0; round < kMoveMsgMaxTags; ++round) {
    const std::size_t open = text.find('<', from);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('>', open);
    // An opening sign without a closing one ends the search, and the rest of the text is sent
    // unchanged.
    if (close == std::string::npos) break;
    const std::string tag = text.substr(open, close - open + 1);
    const std::string value = npc.GetLineVariableText(p, tag);
    text.replace(open, tag.size(), value);
    // The search goes on behind the inserted value, so tags inside a value are not expanded again
    // and a value that contains itself cannot loop. A tag at position 3 replaced by 10 characters
    // continues at 13.
    from = open + (value == tag ? tag.size() : value.size());
  }
  const std::string body = MoveMsgBody(a.nParam2, a.nParam3, a.nParam4, a.nParam5, text);
  // Here 0 means the whole world and any other number the player alone, unlike the scope numbers
  // of the other notices.
  if (a.nParam1 != 0)
    p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, body);
  else
    WorldSubsystems().SendWorldBaroadCastBody(SM_SYSMESSAGE, body);
}

// Scopes 0 and 4 use the same world call; an empty map name stands for no restriction, and scope 4
// passes the name of the player's map. Scopes 2 and 3 send nothing while no social sends are
// installed.
void ActionOfSendCustomMsg(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const int fc = static_cast<int>(a.nParam3), bc = static_cast<int>(a.nParam4);
  const int x = static_cast<int>(a.nParam5), y = static_cast<int>(a.nParam6);
  switch (a.nParam1) {
    case 0: WorldSubsystems().SendWorldCustomMsg(a.sParam2, fc, bc, x, y, {}); break;
    case 1: p->SendCustomMsg(a.sParam2, fc, bc, x, y); break;
    case 2:
      if (IUiSocialSends* s = UiSocialSends()) s->SendGroupCustomMsg(*p, a.sParam2, fc, bc, x, y);
      break;
    case 3:
      if (IUiSocialSends* s = UiSocialSends()) s->SendGuildCustomMsg(*p, a.sParam2, fc, bc, x, y);
      break;
    case 4: WorldSubsystems().SendWorldCustomMsg(a.sParam2, fc, bc, x, y, p->m_sMapName); break;
    default: break;
  }
}

void ActionOfMessageBox(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  if (!(a.sParam2 + a.sParam3).empty()) {
    // The second parameter is added even when only the third is given, which leaves an empty line
    // in its place, so the third stays the second line added.
    p->m_NPCSayMsg += "\r\n" + a.sParam2;
    if (!a.sParam3.empty()) p->m_NPCSayMsg += "\r\n" + a.sParam3;
  }
  // The menu call takes a small view of the NPC instead of the NPC itself; it needs the id, the
  // index and the map to tell who is asking.
  TMerchantView v;
  v.sUserID = npc.m_sUserID;
  v.nIdx = npc.m_nIdx;
  v.envir = npc.m_PEnvir;
  p->SendMenuMsg(v, a.sParam1, a.sParam2, a.sParam3);
}

}  // namespace

// A "%" that starts no known mark is copied as it is, so "100%" and "%q" survive. There is no
// escape: in "%%s" the first sign is copied and the rest still becomes the name.
std::string FillLineMsgText(const std::string& text, const std::string& name, int x, int y,
                            const std::string& mapDesc, const std::string& npcName) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      const char c = UiMsgLower(text[i + 1]);
      const std::string* with = nullptr;
      // Declared outside the branch that fills it because "with" may point to it until the text
      // has been appended.
      std::string number;
      if (c == 's') with = &name;
      else if (c == 'm') with = &mapDesc;
      else if (c == 'd') with = &npcName;
      else if (c == 'x' || c == 'y') {
        number = std::to_string(c == 'x' ? x : y);
        with = &number;
      }
      if (with) {
        out += *with;
        // Steps over the letter of the mark; the loop's own step then moves to the character after
        // it.
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The caller keeps ownership, so the object must stay valid until it is replaced or reset with
// nullptr. The pointer is stored without a lock.
void SetUiSocialSends(IUiSocialSends* sends) { g_UiSocialSends = sends; }

IUiSocialSends* UiSocialSends() {
  if (!g_UiSocialSends) DispatchMissing("social", "guild and group sends of the message actions");
  return g_UiSocialSends;
}

// Codes 47 and 48 share one handler, which does not look at the code, so both behave the same.
void RegisterUiMessageActions() {
  RegisterNpcAction(47, &ActionOfLineMsg);
  RegisterNpcAction(48, &ActionOfLineMsg);
  RegisterNpcAction(354, &ActionOfSendCenterMsg);
  RegisterNpcAction(418, &ActionOfSendMsgNew);
  RegisterNpcAction(353, &ActionOfSendMoveMsg);
  RegisterNpcAction(392, &ActionOfSendCustomMsg);
  RegisterNpcAction(299, &ActionOfMessageBox);
}

void RegisterUiActions() {
  RegisterUiMessageActions();
  RegisterUiClientActions();
  RegisterUiTaskActions();
  RegisterUiTimerActions();
  RegisterUiTimedActions();
  RegisterUiSceneActions();
}

}  // namespace quarn
