/*
 * Serves three small requests: splitting a bag stack, listing the player's slaves, and sending
 * gate states. The Op functions unpack client messages and call the public functions, while the
 * gate states go out from a log-on step. A split changes the bag under its list lock and tells the
 * client about both stacks; the other two only read state and send it as JSON.
 * InstallPlayerSmallServices connects all of them to the dispatch.
 */
#include "social/PlayerSmall.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/kv/KeyValueStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/MonInfo.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// Where the gate monsters publish their state (application 3, keyed by
// the definition's index): open flag with the target map, x, y and the
// next opening time.
constexpr std::int32_t kSmallGateApp = 3;
constexpr std::int32_t kSmallGateOpen = 8, kSmallGateX = 9, kSmallGateY = 10, kSmallGateNext = 11;
constexpr std::int32_t kSmallGateRace = 227;
constexpr std::int32_t kSmallAddItemPos = 255;

bool OpSmallDisassemble(TPlayObject& p, TProcessMessage& m) {
  ClientDisassembleItems(p, BodyMakeIndex(ClientBodyText(m.sMsg)), m.nParam2);
  return true;
}

bool OpSmallQuerySlaves(TPlayObject& p, TProcessMessage&) {
  ClientQuerySalves(p);
  return true;
}

void StepSmallGateStates(TPlayObject& p) { GetAllGateStates(p); }

}  // namespace

// Takes nCount pieces off the stack, builds a second item from them and adds it to the bag.
// Refusals leave the stack as it was, and the full-bag one also tells the player.
void ClientDisassembleItems(TPlayObject& p, const std::string& sMakeIndex, std::int64_t nCount) {
  TBagt& bag = p.Bagt();
  // Held to the end, because item and raw point into the bag. The mutex is recursive, so nested
  // calls on this thread may lock it again.
  std::lock_guard<std::recursive_mutex> g(bag.ListLock());
  TUserItem* item = sMakeIndex.empty() ? nullptr : bag.GetItems(sMakeIndex);
  if (!item || nCount <= 0 || bag.FindDealItems(sMakeIndex)) return;
  // An item listed in the player's stall is sold as listed: never split.
  if (p.IsStallItem(item)) {
    OutErrorLogF("split of %s refused for %s: the item is listed in the stall", sMakeIndex.c_str(), p.m_sUserID.c_str());
    return;
  }
  const TItem* def = StdItemOf(item->GetwIndex());
  // A count outside 1 .. stack - 1 does nothing.
  if (!def || nCount >= item->GetnOverLap()) return;
  // The old stack keeps its slot, so the split needs exactly one more.
  if (bag.Count() + 1 > p.BagSize()) {
    p.SysMsg(kSplitBagFullMsg, c_Red, t_Hint);
    return;
  }
  const std::int32_t count = static_cast<std::int32_t>(nCount);
  // Splitting 3 from 10 leaves 7 here and makes a new item of 3. Every later exit must keep that
  // sum, which is why the failed add below puts the count back.
  item->SetnOverLap(item->GetnOverLap() - count);
  p.SendUpdateItem(*item, 0);
  const TGameConfig* cfg = g_DataConfig.Get();
  auto split = std::make_unique<TUserItem>();
  // The new stack gets a make index of its own, since bag look-ups go by that text and two stacks
  // must not share it.
  split->SplitFrom(*item, GetItemNumberEx(p.m_sUserID), count, cfg ? cfg->nServerId : 0);
  if (def->btRecordLog)
    ItemLog(p, LOG_Split, *split, item->GetMakeIndex(), std::max(1, count), 0,
            "拆分出物品ID为 " + split->GetsMakeIndex());
  // AddItemEx takes over the owning pointer, so the plain one is kept for the messages after it.
  TUserItem* raw = split.get();
  if (!bag.AddItemEx(split)) {
    // The room was checked above; should the bag still refuse, the pieces
    // go back onto the stack they came from.
    item->SetnOverLap(item->GetnOverLap() + count);
    p.SendUpdateItem(*item, 0);
    return;
  }
  p.SendAddItem(*raw, kSmallAddItemPos, 0);
  p.FuncNpcCall("@AddBag", std::vector<std::string>{ItemIdentText(*raw)});
}

// Newest entries come first, as the list is walked from its end. With no slaves the body is an
// empty text; when all are filtered out it is an empty JSON array, with the count 0 in both cases.
void ClientQuerySalves(TPlayObject& p) {
  if (p.m_SlaveList.empty()) {
    p.SendDefMessage(SM_QUERYSLAVES, 0, 0, 0, 0, "");
    return;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto it = p.m_SlaveList.rbegin(); it != p.m_SlaveList.rend(); ++it) {
    TBaseObject* s = *it;
    // Skips null or invalid creatures and those on another map, so the count sent is that of the
    // array and may be smaller than the slave list.
    if (!s || !ValidCret(s) || s->m_sMapName != p.m_sMapName) continue;
    list.push_back(
        {{"ID", s->m_sUserID}, {"Name", s->m_sCharName}, {"X", s->m_nCurrX.Get()}, {"Y", s->m_nCurrY.Get()}});
  }
  // Names that are not valid UTF-8 get replacement characters; the default handler would throw
  // here.
  p.SendDefMessage(SM_QUERYSLAVES, static_cast<std::int64_t>(list.size()), 0, 0, 0,
                   list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Walks the monster table from its end and joins each gate definition with its stored values. An
// empty result means there is nothing to send, and GetAllGateStates then stays silent.
std::string AllGateStatesJson() {
  IKeyValueStore* kv = O2OStore();
  TEngineRegistries* reg = MonsterRegistries();
  // The shared pointer keeps this table alive for the whole walk, even if the registry changes to
  // another one meanwhile.
  std::shared_ptr<const TMonsterTable> table = reg ? reg->MonsterList() : nullptr;
  if (!kv || !table) return {};
  nlohmann::ordered_json gates = nlohmann::ordered_json::array();
  const auto& entries = table->Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const TMonInfo& info = **it;
    if (info.wRace != kSmallGateRace) continue;
    std::int64_t open = 0, next = 0;
    std::string map;
    // A failed read counts as not open; it does not drop the gate by itself.
    if (!kv->GetKValuePs(kSmallGateApp, kSmallGateOpen, info.Idx, open, map)) open = 0;
    if (auto v = kv->GetKv(kSmallGateApp, kSmallGateNext, info.Idx)) next = *v;
    // The next opening time decides whether a gate is listed: a missing, zero or negative one
    // leaves it out, even with the open flag set.
    if (next < 1) continue;
    const std::int64_t x = kv->GetKv(kSmallGateApp, kSmallGateX, info.Idx).value_or(0);
    const std::int64_t y = kv->GetKv(kSmallGateApp, kSmallGateY, info.Idx).value_or(0);
    gates.push_back({{"Gate", info.sShowName.empty() ? info.sName : info.sShowName},
                     {"Map", map},
                     {"X", x},
                     {"Y", y},
                     {"Open", open},
                     {"NextOpen", next}});
  }
  if (gates.empty()) return {};
  nlohmann::ordered_json body;
  body["Gates"] = std::move(gates);
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void GetAllGateStates(TPlayObject& p) {
  const std::string body = AllGateStatesJson();
  if (!body.empty()) p.SendDefMessage(SM_GATEOPENCLOSE, 0, 0, 0, 0, body);
}

void InstallPlayerSmallServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Both message numbers share one handler, so a change to the split applies to both.
    RegisterPlayOperate(CM_DISASSEMBLE, "CM_DISASSEMBLE", &OpSmallDisassemble);
    RegisterPlayOperate(CM_DISASSEMBLE_NEW, "CM_DISASSEMBLE_NEW", &OpSmallDisassemble);
    RegisterPlayOperate(CM_QUERYSLAVES, "CM_QUERYSLAVES", &OpSmallQuerySlaves);
    RegisterLogonStep(TLogonStep::GateStates, "map gate states (GetAllGateStates)", &StepSmallGateStates);
  });
}

}  // namespace quarn
