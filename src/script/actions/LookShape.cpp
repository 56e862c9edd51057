// How the player looks: temporary shapes of figure parts, the full-body
// colour, the fashion display, foot and shadow effects, the phantom look
// and the title line over the head.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/BagActions.h"
#include "script/actions/ItemActionKit.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

constexpr std::int32_t kLookCodeFeature = 988, kLookCodeBodyColor = 546, kLookCodeFashion = 946;
constexpr std::int32_t kLookCodeFoot = 795, kLookCodeShadow = 796, kLookCodePhantom = 565, kLookCodeRank = 95;
// The figure part each shape position announces; the parts a dress shape
// hides.
constexpr std::int32_t kLookFeaturePart[TBodyPowers::kShowShapeCount] = {0, 1, 50, 51, 16, 16, 6, 7};
constexpr std::int32_t kLookHidePartHat = 13, kLookHidePartHair = 101, kLookHidePartDP = 16;
constexpr std::int64_t kLookHideHat = 1, kLookHideHair = 2, kLookHideDP = 4;
// The fashion display bit of system word 0 and its client switch.
constexpr std::uint32_t kLookFashionBit = 64;
constexpr std::int64_t kLookFashionTag = 112;
// A shape lasts at most this long (a longer time would pass the tick's range).
constexpr std::int64_t kLookShapeMaxSeconds = 10LL * 365 * 24 * 3600;
// The configured title default (no setting carries it).
const std::string g_sRankLevelName;

std::int32_t LookInt(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A player or global text variable.
bool LookTextVar(const std::string& name) { return IsTextVarKind(VarKindOf(GetValNameNo(name))); }

bool LookStartsWithNameMark(const std::string& s) { return s.size() >= 2 && s[0] == '%' && (s[1] == 's' || s[1] == 'S'); }

void RunSetBodyColorLine(TNpcActionCtx& ctx, TQuestActionInfo& info) {
  ActionOfSetBodyColor(ctx.npc, ctx.target, DispatchSubject(ctx), info);
}

}  // namespace

void ActionOfSetFeature(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 0 || info.nParam1 >= static_cast<std::int64_t>(TBodyPowers::kShowShapeCount)) return;
  const auto pos = static_cast<std::size_t>(info.nParam1);
  TBodyPowers& w = p->BodyPowers();
  if (info.nParam2 < 0) {
    // Ended by the player's next run pass, not at once.
    w.m_nShowShape[pos] = -1;
    w.m_nShowTick[pos] = 1;
    return;
  }
  const std::int64_t seconds = std::clamp<std::int64_t>(info.nParam3, 0, kLookShapeMaxSeconds);
  w.m_nShowShape[pos] = LookInt(info.nParam2);
  w.m_nShowTick[pos] = static_cast<std::int64_t>(GetTickCount64()) + seconds * 1000;
  w.m_nShowFirst[pos] = static_cast<std::int32_t>(info.nParam4 & 0xFF);
  bool hat = false, hair = false, dp = false;
  if (pos == 0) {
    // Set here; they last until the shape ends.
    hat = (info.nParam5 & kLookHideHat) != 0;
    hair = (info.nParam5 & kLookHideHair) != 0;
    dp = (info.nParam5 & kLookHideDP) != 0;
    if (hat) w.m_boDressHideHat = true;
    if (hair) w.m_boDressHideHair = true;
    if (dp) w.m_boDressHideDP = true;
  }
  p->FeatureChanged(kLookFeaturePart[pos], w.m_nShowShape[pos], 0, true);
  if (hat) p->FeatureChanged(kLookHidePartHat, 0, 0, true);
  if (hair) p->FeatureChanged(kLookHidePartHair, 0, 0, true);
  if (dp) p->FeatureChanged(kLookHidePartDP, 0, 0, true);
}

void ActionOfSetBodyColor(TNormNpc&, IScriptPlayer*, TBaseObject* target, const TQuestActionInfo& info) {
  if (target && ValidCret(target)) target->SetFullBodyColor(LookInt(info.nParam1), LookInt(info.nParam2));
}

void ActionOfShowFashion(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const bool on = info.nParam1 != 0;
  const std::uint32_t word = p->m_SysVal[0];
  if (((word & kLookFashionBit) != 0) == on) return;
  const std::uint32_t next = on ? (word | kLookFashionBit) : (word & ~kLookFashionBit);
  p->ChangeSysVar(0, static_cast<std::int32_t>(next));
  p->SendDefMessage(SM_NotifyClientConfig, 0, 0, kLookFashionTag, on ? 1 : 0, "");
  p->FeatureChanged(0, p->Bodyt().GetClodthID(), 0, true);
}

void ActionOfSETPLAYFOOT(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->PlayerShowEff.nFootID = LookInt(info.nParam1);
  p->ReFreshPlayEff();
}

void ActionOfSETPLAYSHADOW(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TPlayerShowEff& e = p->PlayerShowEff;
  e.nTotleTime = LookInt(info.nParam1);
  e.nPerTime = LookInt(info.nParam2);
  e.nTransparent = LookInt(info.nParam3);
  e.nColor = LookInt(info.nParam4);
  e.bSelf = info.nParam5 == 1;
  nlohmann::ordered_json j;
  j["FootID"] = e.nFootID;
  j["TotleTime"] = e.nTotleTime;
  j["PerTime"] = e.nPerTime;
  j["Transparent"] = e.nTransparent;
  j["ColorID"] = e.nColor;
  j["Userid"] = p->m_sUserID;
  const std::string body = j.dump();
  if (e.bSelf)
    p->SendDefMessage(SM_PLAYSHOWEFF, 0, 0, 0, 0, body);
  else
    p->SendRefMsg(RM_PLAYSHOWEFF, 0, 0, 0, 0, body);
}

void ActionOfShowPhantom(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (TPlayObject* p = ActPlayer(player)) p->SetShowPhantom(LookInt(info.nParam1), LookInt(info.nParam2));
}

void ActionOfSetRankLevelName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "SETRANKLEVELNAME");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::string title = LookTextVar(info.sParam1) ? GetValueOfName(info.sParam1, p->VarActor()) : info.sParam1;
  if (title.empty())
    title = g_sRankLevelName;
  else if (!LookStartsWithNameMark(title))
    title = "%s\\" + title;
  // The name goes in place of "%s" as plain text when the name line is
  // made (TPlayObject::GetShowName); nothing else is read as a format.
  p->m_sRankLevelName = title;
  p->RefShowName();
}

void RegisterLookShapeActions() {
  RegisterNpcAction(kLookCodeFeature, &ActionOfSetFeature);
  RegisterNpcActionEx(kLookCodeBodyColor, &RunSetBodyColorLine);
  RegisterNpcAction(kLookCodeFashion, &ActionOfShowFashion);
  RegisterNpcAction(kLookCodeFoot, &ActionOfSETPLAYFOOT);
  RegisterNpcAction(kLookCodeShadow, &ActionOfSETPLAYSHADOW);
  RegisterNpcAction(kLookCodePhantom, &ActionOfShowPhantom);
  RegisterNpcAction(kLookCodeRank, &ActionOfSetRankLevelName);
}

}  // namespace quarn
