// Script buttons, panels, loading values, auto-fight and client switches.
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// Writes compact JSON on one line. Script texts may hold bytes that are not valid UTF-8; the
// replace handler puts a substitute character in their place, where the default handler would
// throw out of the action.
std::string UiClientJson(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The separator keeps pairs apart that would otherwise run together: 1 and 23 give "1#23", 12 and
// 3 give "12#3". Adding and deleting must both build the key here, or a button could not be found
// again.
std::string UiButtonKey(std::int64_t index, std::int64_t subid) {
  return std::to_string(index) + "#" + std::to_string(subid);
}

void ActionOfAddButton(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::ordered_json j;
  j["index"] = a.nParam1;
  j["subid"] = a.nParam2;
  j["content"] = a.sParam3;
  p->SendDefMessage(SM_BUTTON, 0, 0, 0, 0, UiClientJson(j));
  // The content is also kept on the server under the button's key. Adding the same index and subid
  // again replaces the earlier entry.
  p->m_BtnNpcCallList[UiButtonKey(a.nParam1, a.nParam2)] = a.sParam3;
}

// Uses the same message as ActionOfAddButton, with 1 instead of 0 in the first field to mean
// removal. Erasing a key that is not there does nothing, so deleting an unknown button does no
// harm on the server and the client is told all the same.
void ActionOfDelButton(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  nlohmann::ordered_json j;
  j["index"] = a.nParam1;
  j["subid"] = a.nParam2;
  p->SendDefMessage(SM_BUTTON, 1, 0, 0, 0, UiClientJson(j));
  p->m_BtnNpcCallList.erase(UiButtonKey(a.nParam1, a.nParam2));
}

void ActionOfAddButtonShow(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  if (a.sParam1.empty() || a.sParam2.empty() || a.sParam3.empty()) {
    ScriptActionError(npc, player, "", a, "ADDBUTSHOW");
    return;
  }
  const std::string v1 = GetValueOfName(a.sParam1, p->VarActor());
  const std::string v2 = GetValueOfName(a.sParam2, p->VarActor());
  const std::string v3 = GetValueOfName(a.sParam3, p->VarActor());
  // These buttons share the list of ActionOfAddButton under index 0: a first value of 5 is stored
  // as "0#5", so an added button with index 0 and subid 5 would replace it. The list keeps the
  // third parameter as written, the client gets its resolved value.
  p->m_BtnNpcCallList["0#" + v1] = a.sParam3;
  p->SendDefMessage(SM_ADDBUTTONSHOW, 0, 0, 0, 0, v1 + "," + v2 + "," + v3);
}

void ActionOfShowHeadUi(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->SendDefMessage(SM_ShowHeadUi, a.nParam1, 0, 0, 0, {});
}

void ActionOfAutoFightBtnShow(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->SendDefMessage(SM_AUTOFIGHTBTNSHOW, a.nParam1, 0, 0, 0, {});
}

void ActionOfAutoFightStatus(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  // Bit 1 of the status word; the script condition reads the same bit.
  std::uint32_t& word = p->m_SysVal[kSysValAutoFight];
  // Changes this one bit and keeps the rest of the word. Any value other than 0 sets the bit,
  // while the client receives the number itself.
  word = static_cast<std::uint32_t>(ModifybitValue(static_cast<std::int32_t>(word), 1, a.nParam1 != 0 ? 1 : 0));
  p->SendDefMessage(SM_AUTOFIGHTSTATUS, a.nParam1, 0, 0, 0, {});
}

// Switches 0 to 5 are the low bits of the player's first system word.
constexpr std::int64_t kUiClientSwitches = 6;

void ActionOfClientSwitch(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  // The range test must come before the shift, since shifting by a negative count or by 32 and
  // more is undefined.
  if (!p || a.nParam1 < 0 || a.nParam1 >= kUiClientSwitches) return;
  // Switch 3, for example, is mask 8. Only a second parameter of 1 sets it; each other value, also
  // a missing one read as 0, clears it.
  const std::uint32_t bit = 1u << a.nParam1;
  if (a.nParam2 == 1)
    p->m_SysVal[0] |= bit;
  else
    p->m_SysVal[0] &= ~bit;
  // Sent after the word has changed, and without arguments, so the setup message has to take the
  // new state from the player.
  p->ClientSendPlaySetup();
}

// Kinds 1 to 4 are passed on, others are ignored. Only kinds 2 and 3 carry data, one key or a
// group number with its key; 1 and 4 go out with an empty body.
void ActionOfSendForQqWx(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.nParam1 < 1 || a.nParam1 > 4) return;
  std::string body;
  if (a.nParam1 == 2) {
    nlohmann::ordered_json j;
    j["qqKey"] = a.sParam2;
    body = UiClientJson(j);
  } else if (a.nParam1 == 3) {
    nlohmann::ordered_json j;
    j["qqGroupUin"] = a.sParam2;
    j["qqGroupKey"] = a.sParam3;
    body = UiClientJson(j);
  }
  p->SendDefMessage(SM_SENDFORQQWX, a.nParam1, 0, 0, 0, body);
}

void ActionOfOpenBindHum(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->SendDefMessage(SM_BINDHUMMSG, 0, 0, 0, 0, {});
}

// Keeps the value in the player and sends it on together with the user id, which tells receivers
// whose value it is. ActionOfUpdataloading does the same with its own field and message.
void ActionOfSetloading(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  p->m_setloading = static_cast<std::int32_t>(a.nParam1);
  p->SendRefMsg(RM_Setloading, 0, a.nParam1, 0, 0, p->m_sUserID);
}

void ActionOfUpdataloading(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  p->m_updataloading = static_cast<std::int32_t>(a.nParam1);
  p->SendRefMsg(RM_Updataloading, 0, a.nParam1, 0, 0, p->m_sUserID);
}

}  // namespace

// "%d%" becomes "%d%%" and a bare "%d" becomes "%d%%" as well. The "d%" form is looked for first
// because "%d%" contains both patterns, and the second rule would add one sign too many. Only the
// first match is changed; a text with neither stays as it is.
std::string ProgressBarText(const std::string& text) {
  std::string out = text;
  if (const std::size_t at = out.find("d%"); at != std::string::npos)
    out.insert(at + 2, "%");
  else if (const std::size_t at2 = out.find("%d"); at2 != std::string::npos)
    out.insert(at2 + 2, "%%");
  return out;
}

void RegisterUiClientActions() {
  RegisterNpcAction(351, &ActionOfAddButton);
  RegisterNpcAction(40, &ActionOfDelButton);
  RegisterNpcAction(497, &ActionOfAddButtonShow);
  RegisterNpcAction(827, &ActionOfShowHeadUi);
  RegisterNpcAction(936, &ActionOfAutoFightBtnShow);
  RegisterNpcAction(937, &ActionOfAutoFightStatus);
  RegisterNpcAction(945, &ActionOfClientSwitch);
  RegisterNpcAction(553, &ActionOfSendForQqWx);
  RegisterNpcAction(724, &ActionOfOpenBindHum);
  RegisterNpcAction(829, &ActionOfSetloading);
  RegisterNpcAction(830, &ActionOfUpdataloading);
}

}  // namespace quarn
