#pragma once
// Parameter records of the world thread's numbered messages. A sender
// allocates one with new, posts it as pParam and never touches it again; the
// handler owns it from then on (see TEnvirThread::OnMsg for each number).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The cross-server label call (1998, 1999: TKuafuMsg) and the
// zone-interconnect variable answer (4020, 4021, 4027: TTongVarMsg) are the
// user engine's records, posted here by its cross-server services.
#include "engine/user/KuafuRecords.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class IWorldPlayer;
class TCellItem;

// Zone-interconnect file state (4024).
struct TFileState {
  std::string sName;
  std::int32_t nIndex = 0;
  bool nDown = false;
  std::int32_t nCode = 0;
};

// The record of every request to the trading worker (and of the map
// thread's trading steps, 4415 and 4416). Field meanings are per message.
struct TThreadWendrixMsg {
  std::int32_t nParam = 0, nParam1 = 0, nParam2 = 0, nParam3 = 0;
  // The platform's request id ("questId", 64 bits whole); 0 or less: none.
  std::int64_t nParam4 = 0;
  // Character lock (3500): also add the sale-list entry.
  bool bAddSellList = false;
  // Gold lock (3502): the seller is online and its live balance was
  // checked; the sale is recorded first and the seller's own thread takes
  // the amount afterwards (the sale list's settlement).
  bool bSellerOnline = false;
  std::string sParam, sParam1, sParam2, sParam3, sParam4, sParam5, sParam6, sParam7;
};

// 1017: an NPC action to run for a player on the map's thread. The sender
// fills player and proc and posts it in lParam2 (the action copy in pParam).
struct TNpcScriptCall {
  IWorldPlayer* player = nullptr;
  std::function<void(IWorldPlayer* player, const TQuestActionInfo& action)> proc;
};

// 30007 (RM_THR_NPCSCRIPT) in a player's own queue: nParam2 carries the
// action copy (new TQuestActionInfo), nParam3 a new TNpcScriptCall whose
// proc is the action (its player is not used). The player's message
// handling calls RunPlayerNpcScript, which runs the action for the player
// and frees both; a message still queued when the player goes frees them
// through the freer that RegisterNpcScriptMsgFreer installs.
void RunPlayerNpcScript(IWorldPlayer* player, std::int64_t nParam2, std::int64_t nParam3);
void RegisterNpcScriptMsgFreer();

// 1069 (TM_WORLDCALL): work on the thread's own objects, posted by another
// thread; the call checks that what it names still lives.
struct TWorldCall {
  std::function<void()> proc;
};

// 1024: a ground item to drop and where.
struct TMapItemDrop {
  std::unique_ptr<TCellItem> item;
  TAddAbilInfo info;  // btID x, btJob y, nValue range, sParam dropper, nParam1 random flag
  ~TMapItemDrop();
};

}  // namespace quarn
