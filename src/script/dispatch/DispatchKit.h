#pragma once
// What the dispatch families share: the player object of a script player,
// the object a line works on, and the links' once-logged absence.
#include <cstdint>
#include <string>

#include "foundation/records/QuestRecords.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/NpcCommands.h"

namespace quarn {

class IScriptPlayer;
class TBaseObject;
struct TDummyControl;

// The live player object behind a script player, or nullptr.
TPlayObject* DispatchPlayOf(IScriptPlayer* p);
// The selected monster ("M.") when valid, else the target player object.
TBaseObject* DispatchSubject(const TNpcActionCtx& ctx);
// Logs once per subsystem that a link is not installed.
void DispatchMissing(const char* subsystem, const std::string& what);
TNameQuery DispatchNameQuery();
TDummyControl DispatchDummies();
TScriptActLog DispatchActLog();

void RegisterMoveActions();
void RegisterNoticeActions();
void RegisterLabelCallActions();
void RegisterClientActions();
void RegisterItemFieldActions();
void RegisterDispatchItemActions();

}  // namespace quarn
