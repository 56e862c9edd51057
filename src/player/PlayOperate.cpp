// The player core's rows of the message dispatch and TPlayObject::Operate.
// Rows of later parts of the player start as logging placeholders; each
// part replaces its rows when it is installed (PlayOperate.h).
#include "player/PlayOperate.h"

#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "engine/RefMsgBodies.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

// The move kind a guild war's dead are sent home with; such a move to a
// given cell is not carried out by the player.
constexpr std::int64_t kGuildWarDieMove = 1101;
// The text of a stealth cast's turn message: its viewers are sent the
// caster's buff list with the fading entry.
constexpr std::string_view kTurnFadeText = "RM_TURN#101";

std::string Utf8Of(const TProcessMessage& m) { return GbkToUtf8(m.sMsg); }

bool OpIgnore(TPlayObject&, TProcessMessage&) { return false; }

bool OpSay(TPlayObject& p, TProcessMessage& m) {
  p.ProcessUserLineMsg(m.sMsg);
  return false;
}

bool OpSoftClose(TPlayObject& p, TProcessMessage&) {
  // The client goes back to the character selection: the way stays open.
  p.m_boReconnection = true;
  std::uint8_t none = 0;
  p.m_boSoftClose.compare_exchange_strong(none, 1);
  return false;
}

bool OpClickNpc(TPlayObject& p, TProcessMessage& m) {
  PlayDealCancel(p);  // a running trade ends before the click
  p.ClientClickNPC(m.sMsg, 0);
  return false;
}

bool OpDlgSelect(TPlayObject& p, TProcessMessage& m) {
  p.ClientMerchantDlgSelect(m.sMsg);
  return false;
}

bool OpNewButton(TPlayObject& p, TProcessMessage& m) {
  p.ClientClickNewbutton(m.sMsg);
  return false;
}

bool OpHearRef(TPlayObject& p, TProcessMessage& m) {
  // The speaker is among its own viewers: its client hears the line too.
  p.uMsg->SendRefMsg(RM_HEAR, 0, 0, 0, 0, Utf8Of(m));
  return false;
}

bool OpHear(TPlayObject& p, TProcessMessage& m) {
  p.SendHearLine(Utf8Of(m));
  return false;
}

// A script label posted to the player's thread from another (30007).
bool OpNpcScript(TPlayObject& p, TProcessMessage& m) {
  RunPlayerNpcScript(&p, m.nParam2, m.nParam3);
  return false;
}

bool OpCallFun(TPlayObject& p, TProcessMessage& m) {
  std::vector<std::string> args;
  if (m.BaseObject && ValidCret(m.BaseObject)) args.push_back(m.BaseObject->m_sUserID);
  p.FuncNpcCallEx(Utf8Of(m), args);
  return false;
}

// Owned records (RM_THR_REFMSG) and map arrivals are the creature's.
bool OpBase(TPlayObject& p, TProcessMessage& m) { return p.TAnimalObject::Operate(m); }

bool OpClearObjects(TPlayObject& p, TProcessMessage&) {
  p.SendDefMessage(SM_CLEAROBJECTS, 0, 0, 0, 0, {});
  return false;
}

bool OpChangeMap(TPlayObject& p, TProcessMessage&) {
  p.SendDefMessage(SM_CHANGEMAP, 0, p.m_nCurrX, p.m_nCurrY, 0, p.ServerConfig());
  return false;
}

bool OpMapMove(TPlayObject& p, TProcessMessage& m) {
  const std::int32_t kind = static_cast<std::int32_t>(m.nParam3);
  const std::string map = Utf8Of(m);
  if (m.wParam == 0) p.uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, kind, 0, 0, "");
  if (m.nParam1 == 0 && m.nParam2 == 0)
    p.TBaseObject::MapRandomMove(map, kind);
  else if (m.nParam3 != kGuildWarDieMove)
    p.TBaseObject::SpaceMove(map, static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2), kind);
  return false;
}

bool OpMissAct(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_MISSACT, 0, 0, 0, 0, Utf8Of(m));
  return false;
}

bool OpShowEffect(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_SHOWEFFECT, 0, m.wParam, 0, 0, Utf8Of(m));
  return false;
}

// A game master's level change.
bool OpChangeLevel(TPlayObject& p, TProcessMessage& m) {
  p.CmdChangeLevel(m.nParam1);
  return false;
}

// The attribute points changed (commands, scripts, Lua, graduation): the
// client is told the new points.
bool OpAdjustBonus(TPlayObject& p, TProcessMessage&) {
  p.SendAdjustBonus();
  return false;
}

// A game master's revival.
bool OpRealive(TPlayObject& p, TProcessMessage& m) {
  p.CmdRealive(m.nParam1, m.nParam2, m.nParam3);
  return false;
}

// Area messages of other creatures that reach this player's queue and
// have a client message of the same name.
std::int32_t PairedClientIdent(std::int32_t rm) {
  switch (rm) {
    case RM_DISAPPEAR: return SM_DISAPPEAR;
    case RM_DEATH: return SM_DEATH;
    case RM_SKELETON: return SM_SKELETON;
    case RM_TURN: return SM_TURN;
    case RM_RUSH: return SM_RUSH;
    case RM_RUSHKUNG: return SM_RUSHKUNG;
    case RM_DIGUP: return SM_DIGUP;
    case RM_DIGDOWN: return SM_DIGDOWN;
    case RM_LIGHTING: return SM_LIGHTING;
    case RM_WINEXP: return SM_WINEXP;
    case RM_MYSTATUS: return SM_MYSTATUS;
    case RM_ITEMSHOW: return SM_ITEMSHOW;
    case RM_ITEMHIDE: return SM_ITEMHIDE;
    case RM_SHOWEVENT: return SM_SHOWEVENT;
    case RM_HIDEEVENT: return SM_HIDEEVENT;
    default: return 0;
  }
}

// The sender's identity ({"UserID"}) unless the message has a text of its
// own; Recog carries the sender's number, never an address.
bool OpAreaPair(TPlayObject& p, TProcessMessage& m) {
  const std::int32_t sm = PairedClientIdent(m.wIdent);
  TBaseObject* sender = m.BaseObject && ValidCret(m.BaseObject) ? m.BaseObject : nullptr;
  // A turn, a death or bones redraw the sender in place from its record.
  if (sender && (m.wIdent == RM_TURN || m.wIdent == RM_DEATH || m.wIdent == RM_SKELETON)) {
    p.SendCreatureDesc(sm, sender, m.nParam1, m.nParam2, m.wParam);
    // A creature going stealthy: its buff list with the fading entry (the
    // list is rebuilt on the creature's own map thread only).
    if (m.wIdent == RM_TURN && m.sMsg == kTurnFadeText && sender->m_PEnvir == p.m_PEnvir)
      if (ICreatureBuff* buffs = sender->Buff()) p.SendDefMessage(SM_BUFF, 0, 0, 0, 0, buffs->BuffListText(1));
    return false;
  }
  std::string body = Utf8Of(m);
  if (body.empty() && sender) body = "{\"UserID\":" + JsonQuote(sender->m_sUserID) + "}";
  p.SendDefMessage(sm, sender ? sender->m_nIdx : 0, m.nParam1, m.nParam2, m.wParam & 0xFF, body);
  return false;
}

// Area messages that no client message pairs with: logged once each.
bool OpAreaUnpaired(TPlayObject&, TProcessMessage& m) {
  static std::mutex mu;
  static std::set<std::int32_t> seen;
  {
    std::lock_guard<std::mutex> g(mu);
    if (!seen.insert(m.wIdent).second) return false;
  }
  OutErrorLogF("TPlayObject::Operate: area message %d has no client message; not shown", m.wIdent);
  return false;
}

}  // namespace

void RegisterPlayerCoreRows() {
  auto row = [](std::int32_t id, const char* name, TPlayOperateFn fn) { RegisterPlayOperate(id, name, fn); };
  auto later = [](std::int32_t id, const char* name, const char* sub) { RegisterPlayOperatePlaceholder(id, name, sub); };

  // ---- the player core ----
  row(CM_LOGINNOTICEOK, "CM_LOGINNOTICEOK", &OpIgnore);  // a late confirmation
  row(CM_SAY, "CM_SAY", &OpSay);
  row(CM_SOFTCLOSE, "CM_SOFTCLOSE", &OpSoftClose);
  row(CM_CLICKNPC, "CM_CLICKNPC", &OpClickNpc);
  row(CM_MERCHANTDLGSELECT, "CM_MERCHANTDLGSELECT", &OpDlgSelect);
  row(CM_CLICKNEWBUTTON, "CM_CLICKNEWBUTTON", &OpNewButton);
  row(RM_HEAR_REF, "RM_HEAR_REF", &OpHearRef);
  row(RM_HEAR, "RM_HEAR", &OpHear);
  row(RM_THR_CALLFUN, "RM_THR_CALLFUN", &OpCallFun);
  row(RM_THR_NPCSCRIPT, "RM_THR_NPCSCRIPT", &OpNpcScript);
  row(RM_THR_REFMSG, "RM_THR_REFMSG", &OpBase);
  row(RM_THR_ENTERMAP, "RM_THR_ENTERMAP", &OpBase);
  row(RM_THR_ADDMAP, "RM_THR_ADDMAP", &OpBase);
  row(RM_CLEAROBJECTS, "RM_CLEAROBJECTS", &OpClearObjects);
  row(RM_CHANGEMAP, "RM_CHANGEMAP", &OpChangeMap);
  row(RM_CDM_MAPMOVE, "RM_CDM_MAPMOVE", &OpMapMove);
  row(RM_MISSACT, "RM_MISSACT", &OpMissAct);
  row(RM_SHOWEFFECT, "RM_SHOWEFFECT", &OpShowEffect);
  // Game masters' commands carried out by the target.
  row(RM_CMD_CHANGELEVEL, "RM_CMD_CHANGELEVEL", &OpChangeLevel);
  row(RM_ADJUST_BONUS, "RM_ADJUST_BONUS", &OpAdjustBonus);
  row(RM_CMD_REALIVE, "RM_CMD_REALIVE", &OpRealive);
  // RM_CMD_DELETEITEM, RM_CMD_SKILLOPT, RM_CMD_RELOADNPC and
  // RM_CMD_RELOADMANAGE are the command processor's (chat/CmdGmCommands.h).
  // Other creatures' area messages.
  for (std::int32_t id : {RM_DISAPPEAR, RM_DEATH, RM_SKELETON, RM_TURN, RM_RUSH, RM_RUSHKUNG, RM_DIGUP, RM_DIGDOWN,
                          RM_LIGHTING, RM_WINEXP, RM_MYSTATUS, RM_ITEMSHOW, RM_ITEMHIDE, RM_SHOWEVENT, RM_HIDEEVENT})
    row(id, "area message", &OpAreaPair);
  for (std::int32_t id : {RM_PUSH, RM_SPACEMOVE_FIRE2, RM_LEVELUP, RM_CHANGEFACE, RM_ZEN_BEE, RM_CRY, RM_GROUPCHANGE,
                          RM_CLOSEHEALTH, RM_BREAKWEAPON})
    row(id, "area message", &OpAreaUnpaired);

  // ---- movement and combat: walks, turns, blows and spells are registered
  // by move/PlayMoveRows.cpp; these are still to come ----
  later(CM_OPENDOOR, "CM_OPENDOOR", "player movement, combat and abilities");
  // ---- item handling (its parts register these) ----
  for (std::int32_t id : {CM_DROPITEM, CM_DROPITEM_NEW, CM_PICKUP, CM_TAKEONITEM, CM_TAKEONITEM_NEW, CM_TAKEOFFITEM,
                          CM_TAKEOFFITEM_NEW, CM_EAT, CM_EAT_NEW, CM_DROPGOLD, CM_QUERYBAGITEMS})
    later(id, "item request", "player item handling");
}

bool TPlayObject::Operate(TProcessMessage& msg) {
  // What a message of the player makes the log say is the player's, and
  // throttled as such (a client that repeats a failing request); the name
  // is kept aside, a handler may change it.
  const std::string speaker = m_sCharName;
  TLogSourceScope source(speaker, kLogHandedOn);
  if (TPlayOperatePreHook pre = PlayOperatePreHook()) {
    try {
      pre(*this, msg.wIdent);
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TPlayObject::ResetDealingAction ", e);
    }
  }
  const TPlayOperateEntry* row = FindPlayOperate(msg.wIdent);
  if (!row) return TAnimalObject::Operate(msg);
  if (row->sSubsystem) {
    NotPresent(row->sSubsystem, row->sName);
    return false;
  }
  try {
    return row->fn(*this, msg);
  } catch (const std::exception& e) {
    // A client can repeat the message that fails: a few lines a minute
    // per player and handler.
    OutErrorLogFrom(row->sName, m_sCharName,
                    StrFormat("[Exception] TPlayObject::Operate %s(%d) ", row->sName, msg.wIdent) + ExceptionSuffix(e));
  } catch (...) {
    OutErrorLogFrom(row->sName, m_sCharName, StrFormat("[Exception] TPlayObject::Operate %s(%d)", row->sName, msg.wIdent));
  }
  return false;
}

}  // namespace quarn
