// THROWITEM: items made from a definition and put on a map by the world
// thread that owns the map (message 1024), never touching the map here.
// THROWITEM map x y range item "count|seconds" withName noProtect who
// SETTHROWITEMLY: the origin record of the run that THROWITEM and GIVE
// stamp on what they make.
// SETTHROWITEMLY type map dropper player date time
#include <algorithm>
#include <memory>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

constexpr std::int32_t kCmdSetThrowItemLy = 21;
constexpr std::int32_t kCmdThrowItem = 30;
constexpr std::uint8_t kThrowLyDropGm = 1;   // ditGM
constexpr std::uint8_t kThrowLyDropNpc = 2;  // ditNpc
constexpr std::int32_t kThrowDropTypeSys = 6;      // ditSys
constexpr std::int32_t kThrowStdModeRandomLooks = 45;
constexpr std::size_t kThrowNameMax = 40;  // bytes of the game's code page
constexpr std::int64_t kThrowMaxCount = 1000;  // one command puts at most this many on a map

// The name without its trailing digits (the dropper shown in the notice).
std::string WithoutTrailingDigits(std::string name) {
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
  return name;
}

}  // namespace

void ActionOfThrowItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info, const TItemSrcRec& origin) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(info.sParam1) : nullptr;
  if (!envir) return;
  const std::int64_t who = info.nParam9;
  if (who != 0 && who != 1) return;
  IEnvirThread* thread = envir->m_ehr;
  TThreadPool* pool = thread ? thread->WorkerPool() : nullptr;
  TItemMagange* items = ItemManager();
  if (!pool || !items) return;
  const bool live = LiveScriptPlayer(player);
  const std::string account = live ? player->Account() : std::string();
  const std::string name = live ? player->Name() : std::string();

  std::string countText;
  const std::string secondsText = GetValidStr3(info.sParam6, countText, "|");  // "count|seconds"
  std::int64_t count = Str_ToInt64(countText, 1);
  std::int64_t seconds = Str_ToInt64(secondsText, 0);
  if (info.nParam8 == 1) seconds = 0;
  if (count > kThrowMaxCount) {
    OutErrorLog("THROWITEM: count " + std::to_string(count) + " of " + info.sParam5 + " cut to " +
                std::to_string(kThrowMaxCount));
    count = kThrowMaxCount;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const TItem* def = items->GetItem(std::string_view(info.sParam5));
  for (std::int64_t i = 0; i < count; ++i) {
    TUserItem made;
    if (!items->CopyToUserItemFromName(info.sParam5, made, true)) return;
    if (cfg && cfg->boItemDropSource) {
      if (origin.Time != 0)
        made.extdt.SetSrc(origin);
      else
        AddSrcToItem(made, "", "系统给与", name, static_cast<std::int32_t>(GetUnixTime()), kThrowDropTypeSys);
    }
    if (!def) continue;
    auto cell = std::make_unique<TCellItem>();
    cell->ItemObj = std::make_unique<TUserItem>();
    cell->ItemObj->CloneFrom(&made);
    std::string shown = GetItemName(made);
    if (shown.empty()) shown = def->Name;
    cell->Name = std::string(CutGbk(shown, kThrowNameMax));
    cell->nID = GetMapItemNumber();
    cell->Looks = def->Looks;
    if (def->StdMode == kThrowStdModeRandomLooks)
      cell->Looks = def->Looks + static_cast<std::uint32_t>(GameRandom(static_cast<std::int32_t>(def->Shape)));
    cell->nColor = def->Color;
    cell->AniCount = static_cast<std::uint8_t>(def->AniCount & 0xFF);
    cell->Reserved = 0;
    cell->Count = 1;
    if (who == 0) {
      cell->iDropType = seconds > 0 ? 3 : 1;
    } else {
      cell->iDropType = seconds > 0 ? 3 : 0;
      cell->sOwner = account;
    }
    std::uint64_t pickUp = GetTickCount64() + static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 0)) * 1000;
    if (cell->iDropType == 3 && cfg)
      pickUp -= std::min<std::uint64_t>(pickUp, static_cast<std::uint64_t>(std::max(cfg->dwNoOwnerPickUpTime, 0)));
    cell->dwCanPickUpTick = pickUp;

    auto drop = std::make_unique<TMapItemDrop>();
    drop->item = std::move(cell);
    drop->info.btID = static_cast<std::int32_t>(info.nParam2);
    drop->info.btJob = static_cast<std::int32_t>(info.nParam3);
    drop->info.nValue = info.nParam4;
    drop->info.sParam = info.nParam7 == 1 ? WithoutTrailingDigits(name) : std::string();
    drop->info.nParam1 = 1;
    // The map's world thread owns the drop from here.
    pool->PostMsg(TM_CREATEMAPITEM, reinterpret_cast<std::uint64_t>(envir), drop.release());
  }
}

void ActionOfSetThrowItemLy(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& info, TItemSrcRec& origin) {
  TItemSrcRec rec;
  rec.DropType = static_cast<std::uint8_t>(info.nParam1 & 0xFF);
  if (info.sParam2 != "*") {
    TMapManager* maps = EnvirMapManager();
    TEnvirnoment* envir = maps ? maps->FindMap(info.sParam2) : nullptr;
    if (!envir) return;  // the record keeps what it held
    rec.sMapDesc = envir->sMapDesc;
  }
  rec.sDropChrName = info.sParam3 == "*" ? std::string() : info.sParam3;
  if (rec.sDropChrName.empty()) {
    if (rec.DropType == kThrowLyDropGm) rec.sDropChrName = "GM制造";
    if (rec.DropType == kThrowLyDropNpc) rec.sDropChrName = "NPC制造";
  }
  rec.sChrName = info.sParam4 == "*" ? std::string() : info.sParam4;
  // "yyyy-mm-dd hh:nn:ss"; a text that cannot be read gives now.
  rec.Time = static_cast<std::int32_t>(SafeStrToDate(info.sParam5 + " " + info.sParam6));
  // The texts as an item's record holds them: 30 GBK bytes each.
  TUserItemExtData cut;
  cut.SetSrc(rec);
  origin = cut.Src();
}

void RegisterThrowItemAction() {
  RegisterNpcActionEx(kCmdSetThrowItemLy, [](TNpcActionCtx& ctx, TQuestActionInfo& info) {
    ActionOfSetThrowItemLy(ctx.npc, ctx.target, info, ctx.run.origin);
  });
  RegisterNpcActionEx(kCmdThrowItem, [](TNpcActionCtx& ctx, TQuestActionInfo& info) {
    ActionOfThrowItem(ctx.npc, ctx.target, info, ctx.run.origin);
  });
}

}  // namespace quarn
