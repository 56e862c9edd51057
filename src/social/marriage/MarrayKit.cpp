/*
 * Gives the marriage code one way to reach the rest of the server: hints to players, lookups in
 * the player directory, the marriage entries of the string store, script prompts and settings.
 * Hints pass through two replaceable sinks shared by the whole process. Lookups build on each
 * other, from the directory record to the spouse's id to the live player. Where a service such as
 * the store or the directory is absent, the helpers return an empty result or the default, or skip
 * the write.
 */
#include "social/marriage/MarrayKit.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/kv/StrKeyValueStore.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/globalset/GlobalSetMgr.h"
#include "player/PlayObject.h"
#include "player/PlaySocial.h"
#include "social/SocialWorld.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace marraykit {

// Null means the normal way to the player. They are atomic because one thread may set a sink while
// others send hints; each sender loads the pointer once and uses that copy.
std::atomic<TMarrayHintSink> g_hintSink{nullptr};
std::atomic<TMarrayDelaySink> g_delaySink{nullptr};

}  // namespace marraykit

void SetMarrayHintSink(TMarrayHintSink sink) { marraykit::g_hintSink.store(sink); }
void SetMarrayDelaySink(TMarrayDelaySink sink) { marraykit::g_delaySink.store(sink); }

// A sink, when set, replaces the delayed message altogether.
void MarrayDelayHint(TPlayObject& p, std::int32_t nId, const std::string& sText, std::uint32_t delayMs) {
  if (TMarrayDelaySink sink = marraykit::g_delaySink.load()) return sink(p, nId, sText, delayMs);
  p.uMsg->SendDelayMsg(nullptr, RM_DelayMsghint, nId, 0, 0, 0, sText, delayMs);
}

void MarrayHintText(TPlayObject& p, std::int32_t nId, const std::string& sText) {
  if (TMarrayHintSink sink = marraykit::g_hintSink.load()) return sink(p, nId, sText);
  p.SysMsgHint(nId, sText);
}

void MarrayHint(TPlayObject& p, std::int32_t nId, std::initializer_list<std::string> args) {
  const std::string fmt = CreatureWorld().MsgHint(nId);
  if (TMarrayHintSink sink = marraykit::g_hintSink.load()) {
    // The sink sees the values as the hint would show them.
    std::string shown;
    // Without a hint row the sink still gets the values, joined by a bar: {"A", "B"} becomes
    // "A|B".
    for (const std::string& a : args) shown += (shown.empty() ? "" : "|") + a;
    return sink(p, nId, fmt.empty() ? shown : SocialFill(fmt, args));
  }
  if (fmt.empty()) return;  // no hint row: nothing is shown
  p.SysMsgHint(nId, SocialFill(fmt, args));
}

// From 10000 up, the amount is shown in units of 万 (ten thousand) and the rest is cut off: 9999
// stays "9999", 19999 gives "1万", 500000 gives "50万".
std::string MarrayGoldText(std::int64_t n) {
  if (n > 9999) return std::to_string(n / 10000) + "万";
  return std::to_string(n);
}

// Accepts null, so lookup results can be passed in directly.
bool MarrayLive(const TPlayObject* p) { return p && ValidCret(p) && !p->MsgIsGhost(); }

// Null for index 0, for an entry that is no play object, and for a player who is no longer live.
// Divorce code uses 0 for "no spouse online" and relies on this.
TPlayObject* MarrayPlayerAt(std::int32_t nIdx) {
  TSPDMgr* d = PlayerDirectory();
  if (!d || nIdx <= 0) return nullptr;
  IEnginePlayer* e = d->GetObjByIdx(nIdx);
  TPlayObject* p = e ? e->AsPlayObject() : nullptr;
  return MarrayLive(p) ? p : nullptr;
}

// Returns a copy, so it stays readable after the directory changes, but edits to it are lost.
// Callers test Idx > 0 before trusting the rest.
TSPDRec MarraySpdOf(const TPlayObject& p) {
  TSPDMgr* d = PlayerDirectory();
  if (!d || p.FSpdIdx <= 0) return {};
  return d->GetSpdByIdx(p.FSpdIdx);
}

bool MarrayHasSpd(const TPlayObject& p) { return MarraySpdOf(p).Idx > 0; }

// Null covers both "not married" and "spouse not online"; to tell them apart, look at MarryUserID
// in the record.
TPlayObject* MarraySpouseOf(TPlayObject& p) {
  const std::string spouse = MarraySpdOf(p).MarryUserID;
  if (spouse.empty()) return nullptr;
  TPlayObject* s = SocialOnline(spouse);
  return MarrayLive(s) ? s : nullptr;
}

// Without a store the write is silently skipped. Numbers go in with an empty text, and
// MarrayStoreText does the reverse with a zero.
void MarrayStoreValue(const std::string& sUserID, std::int64_t nObj, std::int64_t nValue) {
  if (IStrKeyValueStore* s = StrO2OStore()) s->SetKValuePS(kMarrayApp, nObj, sUserID, nValue, std::string(), true);
}

void MarrayStoreText(const std::string& sUserID, std::int64_t nObj, const std::string& sText) {
  if (IStrKeyValueStore* s = StrO2OStore()) s->SetKValuePS(kMarrayApp, nObj, sUserID, 0, sText, true);
}

// On false the outputs should not be used, as there may be no store at all.
bool MarrayStoreGet(const std::string& sUserID, std::int64_t nObj, std::int64_t& nValue, std::string& sText) {
  IStrKeyValueStore* s = StrO2OStore();
  return s && s->GetKValuePs(kMarrayApp, nObj, sUserID, nValue, sText);
}

// With Lua the label is queued as a message that also carries the other player; otherwise the
// label is called on the player's own thread and other is not used.
void MarrayPrompt(bool boQueryLua, TPlayObject& player, TPlayObject* other, const std::string& sLabel) {
  if (boQueryLua) {
    player.uMsg->SendMsg(other, RM_THR_CALLFUN, 0, 0, 0, 0, sLabel);  // the player's queue: any thread
    return;
  }
  OnPlayerThread(player, [sLabel](TPlayObject& p) { p.FuncNpcCallEx(sLabel, {}); });
}

// Decides by the presence of a script in Market_Def, comparing names in lower case so that
// "QFunction-0.lua" is found too.
bool MarrayQueryLua() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return false;
  const std::string dir = FileInFolder(ProgramPath(cfg->sEnvirDir).string(), "Market_Def");
  std::error_code ec;
  // With ec, a folder that cannot be opened yields an empty range instead of an exception, so the
  // answer is false.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // of non-ASCII names can have.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "qfunction-0.lua") return true;
  }
  return false;
}

std::int32_t MarraySetting(std::int64_t nId, std::int32_t nDefault) {
  const TGlobalSetMgr* g = GlobalSet();
  return g ? g->GetValueFromKey(nId, nDefault) : nDefault;
}

std::string MarraySettingText(std::int64_t nId, const std::string& sDefault) {
  const TGlobalSetMgr* g = GlobalSet();
  return g ? g->GetPSFromKey(nId, sDefault) : sDefault;
}

// The larger of the two axis distances, so a diagonal step counts as one: from (10,10) to (13,18)
// it is max(3, 8) = 8.
std::int32_t MarrayDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

}  // namespace quarn
