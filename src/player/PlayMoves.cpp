/*
 * Moves money, items and numbered values between a player's record and the game database so that a
 * move counts once, even across a restart. BeginMove notes the move in the record, posts its
 * kind's step and saves; the answer reaches OnOutcome, which goes to the player's own thread and
 * either applies the ledger row or gives back what was held. SettleMovesAtLogon does the same from
 * the stored rows for answers the player missed. The ledger mark tells whether a row is in the
 * record already, and the note tells how much of its side is.
 */
#include "player/PlayMoves.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <iterator>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "database/worker/DbMoves.h"
#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "player/PlayFields.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

using TSideJson = nlohmann::ordered_json;

// Guards g_MoveKinds and g_MoveLink. Readers copy the entry out under the lock and call its
// functions afterwards, so a callback may use this registry again without a deadlock.
std::mutex g_MoveMu;
std::map<std::string, TMoveKind> g_MoveKinds;
TMoveStoreLink g_MoveLink;

// The characters' moves posted and not yet answered.
std::mutex g_FlightMu;
std::condition_variable g_FlightCv;
// Steps under way by user id. An entry is erased when its count reaches zero, because WaitNoFlight
// takes the mere presence of a key as a step in flight.
std::map<std::string, int> g_InFlight;

constexpr const char* kMoveReason = "移动补记";

// What a move that did not happen held goes back, and its note goes.
void GiveBack(TPlayObject& p, const TRecordMove& move);

bool FindMoveKind(const std::string& sKind, TMoveKind& out) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  auto it = g_MoveKinds.find(sKind);
  if (it == g_MoveKinds.end()) return false;
  out = it->second;
  return true;
}

TMoveStoreLink MoveLink() {
  std::lock_guard<std::mutex> g(g_MoveMu);
  return g_MoveLink;
}

// The count rises here and falls when the last copy of the token is gone: a shared_ptr runs its
// deleter even for a null pointer. A step dropped on an error path is therefore counted down too,
// with no explicit call.
std::shared_ptr<void> InFlightToken(const std::string& sUserID) {
  {
    std::lock_guard<std::mutex> g(g_FlightMu);
    ++g_InFlight[sUserID];
  }
  return std::shared_ptr<void>(nullptr, [sUserID](void*) {
    {
      std::lock_guard<std::mutex> g(g_FlightMu);
      auto it = g_InFlight.find(sUserID);
      if (it != g_InFlight.end() && --it->second <= 0) g_InFlight.erase(it);
    }
    g_FlightCv.notify_all();
  });
}

// False when the time runs out with a step still counted. The test runs under g_FlightMu, so a
// token released just before the wait begins is not missed.
bool WaitNoFlight(const std::string& sUserID, std::int64_t waitMs) {
  std::unique_lock<std::mutex> g(g_FlightMu);
  return g_FlightCv.wait_for(g, std::chrono::milliseconds(waitMs), [&] { return g_InFlight.count(sUserID) == 0; });
}

// The online player of that user id, on its own thread.
void OnMovePlayer(const std::string& sUserID, std::function<void(TPlayObject&)> f) {
  // Nothing happens for a player who is not online; the ledger row or the note stays for
  // SettleMovesAtLogon. The type and user id are tested again on the owner thread, as the call may
  // run there later.
  auto* p = dynamic_cast<TPlayObject*>(WorldSubsystems().OnlinePlayer(sUserID));
  if (!p || !ValidCret(p)) return;
  p->RunOnOwnerThread([sUserID, f = std::move(f)](TBaseObject* o) {
    auto* q = dynamic_cast<TPlayObject*>(o);
    if (q && q->m_sUserID == sUserID) f(*q);
  });
}

bool MovesHere() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return !cfg || cfg->nKuafuServer == 0;
}

// Null when the text does not parse or names no item index above zero. The place is reset to the
// bag because the text may have been taken from an item lying elsewhere.
std::unique_ptr<TUserItem> ItemOfText(const std::string& sText) {
  auto item = std::make_unique<TUserItem>();
  if (item->Fromstring(sText, true) == 0 || item->GetwIndex() <= 0) return nullptr;
  item->btWhere = kBagWherePlain;
  return item;
}

// While a log-on settles its record: the lines it may write before the
// rest is only counted (a record with thousands of notes writes a few
// lines and a sum, not a line each).
constexpr int kMoveLogonLines = 16;
// Points at the budget of the log-on running on this thread; null at other times, when MoveLog
// writes each line.
thread_local int* t_LogLeft = nullptr;
thread_local int t_LogHeld = 0;

void MoveLog(const std::string& line) {
  // The test comes before the decrement: a budget of 16 lets 16 lines through, and the 17th is the
  // first to be counted in t_LogHeld instead.
  if (t_LogLeft && (*t_LogLeft)-- <= 0) {
    ++t_LogHeld;
    return;
  }
  OutErrorLog(line);
}

// While a load applies its rows: the items that come in one row and leave
// in another (a sale's item mailed on for a full bag) are netted out, so
// an item in transit is never applied as both.
thread_local std::multiset<std::string>* t_NetIn = nullptr;
// Kept apart from t_NetIn, so that one arrival and one departure of the same item each use up
// their own entry.
thread_local std::multiset<std::string>* t_NetOut = nullptr;

// Removes one occurrence per call: an item that crosses twice needs two entries. Outside a log-on
// load the pointer is null and nothing is netted.
bool Netted(std::multiset<std::string>* net, const std::string& key) {
  if (!net) return false;
  auto it = net->find(key);
  if (it == net->end()) return false;
  net->erase(it);
  return true;
}

std::string KeyOfText(const std::string& sText) {
  std::unique_ptr<TUserItem> item = ItemOfText(sText);
  return item ? item->MakeIndexEx() : std::string();
}

// An item whose key is in the bag is skipped, so applying the same text twice adds no second copy.
// If the bag refuses the item and it is still owned here, KeepInBag takes it over instead of
// letting it be destroyed.
void ItemIn(TPlayObject& p, const std::string& sText, const std::string& sId) {
  std::unique_ptr<TUserItem> item = ItemOfText(sText);
  if (!item) {
    MoveLog("move " + sId + ": an item for " + p.m_sUserID + " cannot be read");
    return;
  }
  const std::string key = item->MakeIndexEx();
  if (Netted(t_NetIn, key)) return;
  if (p.Bagt().GetItems(key)) return;  // in the bag already
  if (!p.AddItemToBag(item, true, 0, false) && item) KeepInBag(p, std::move(item), "move " + sId);
}

// Looks in the bag first, then among the worn items, then through the raw slots. Finding the item
// nowhere is logged and not treated as a failure, so the rest of the side is still applied.
void ItemOut(TPlayObject& p, const std::string& sText, const std::string& sId) {
  std::unique_ptr<TUserItem> item = ItemOfText(sText);
  const std::string key = item ? item->MakeIndexEx() : std::string();
  if (!key.empty() && Netted(t_NetOut, key)) return;
  if (!key.empty()) {
    if (std::unique_ptr<TUserItem> gone = p.Bagt().DelItem1(key, kMoveReason)) {
      p.SendDelItems(*gone, 0);
      return;
    }
    // A worn item that left (one the equipment page gave back by mail, the
    // back office's deletion).
    if (p.Bodyt().GetItem(key) && p.Bodyt().Delitem(key, true, kMoveReason)) {
      p.WeightChanged();
      p.SetRecal();
      return;
    }
    // Last resort for an item the two lookups above did not remove. Emptying the slot directly
    // tells nobody, so the weight and the abilities have to be marked for recalculation here.
    TBody::TSlotRef* all = p.Bodyt().Getpm_AllUseItems();
    for (int i = 0; i < kBodyAllSlots; ++i)
      if (all[i] && all[i]->MakeIndexEx() == key) {
        all[i].reset();
        p.WeightChanged();
        p.SetRecal();
        return;
      }
  }
  MoveLog("move " + sId + ": " + (key.empty() ? std::string("an item") : key) + " that left " + p.m_sUserID +
          " is not in its bag");
}

void MoneyChange(TPlayObject& p, std::int32_t currency, std::int64_t change, const std::string& sId,
                 const std::string& sWhy = kMoveReason) {
  if (change > 0) {
    if (!p.ChangeMoney(currency, '+', static_cast<std::uint64_t>(change), 0, sWhy, true))
      OutErrorLog("move " + sId + ": " + std::to_string(change) + " of money " + std::to_string(currency) + " for " +
                  p.m_sUserID + " is refused by its currencies");
    return;
  }
  // What the record no longer holds cannot be taken (its later gains went
  // with a lost save): what there is goes.
  const std::int64_t have = std::max<std::int64_t>(p.QueryMoney(currency), 0);
  // With 300 held and a change of -500, 300 is taken and the gap is logged. A negative balance was
  // counted as 0 above, so `take` cannot fall below zero.
  const std::int64_t take = std::min(have, -change);
  if (take < -change)
    MoveLog("move " + sId + ": " + p.m_sUserID + " holds " + std::to_string(have) + " of money " +
                std::to_string(currency) + ", " + std::to_string(-change) + " left with the move");
  if (take > 0) p.ChangeMoney(currency, '-', static_cast<std::uint64_t>(take), 0, sWhy, true);
}

// A numbered value of the record: what is taken goes as far as there is
// (as money does), what comes stops at the value's top.
void ValChange(TPlayObject& p, std::int32_t idx, std::int64_t change, const std::string& sId) {
  if (idx < 0 || idx >= kSysValCount) {
    OutErrorLog("move " + sId + ": value " + std::to_string(idx) + " of " + p.m_sUserID + " does not exist");
    return;
  }
  std::uint32_t& v = p.m_SysVal[static_cast<std::size_t>(idx)];
  // Worked out in 64 bits so that neither end wraps: 5 with a change of -8 gives -3 and is stored
  // as 0, and a sum above 4294967295 is stored as 4294967295.
  const std::int64_t want = static_cast<std::int64_t>(v) + change;
  if (want < 0)
    OutErrorLog("move " + sId + ": " + p.m_sUserID + " holds " + std::to_string(v) + " of value " +
                std::to_string(idx) + ", " + std::to_string(-change) + " left with the move");
  v = static_cast<std::uint32_t>(std::clamp<std::int64_t>(want, 0, std::numeric_limits<std::uint32_t>::max()));
}

// What of the side the record lacks: the received part only, or all.
void ApplySide(TPlayObject& p, const TMoveSide& side, bool receivedOnly, const std::string& sId) {
  // Items leave before others come in. ItemIn skips a key that is still in the bag, so a remainder
  // carrying the key of the stack it replaces would be lost in the other order.
  if (!receivedOnly)
    for (const std::string& t : side.out) ItemOut(p, t, sId);
  for (const std::string& t : side.in) ItemIn(p, t, sId);
  const std::string why = side.sWhy.empty() ? std::string(kMoveReason) : side.sWhy;
  // The sign tells the direction: of the changes -500 and +30, a receivedOnly call applies just
  // the +30, as the -500 was paid when the move began.
  for (const auto& [c, d] : side.money)
    if (d > 0 || !receivedOnly) MoneyChange(p, c, d, sId, why);
  for (const auto& [i, d] : side.vals)
    if (d > 0 || !receivedOnly) ValChange(p, i, d, sId);
}

// The save holds open on this thread (TMoveSaveHold), by player.
struct TSaveHoldState {
  int depth = 0;
  bool pending = false;
};
thread_local std::map<const TPlayObject*, TSaveHoldState> t_SaveHolds;

// Under an open hold the save is only marked as wanted, and the hold's end carries it out. This
// keeps a half-applied move from being saved between two of its steps.
void SaveMoved(TPlayObject& p) {
  auto it = t_SaveHolds.find(&p);
  if (it != t_SaveHolds.end()) {
    it->second.pending = true;
    return;
  }
  TPlayManager::SaveAfterMove(&p);
}

// The note of the move in the player's record, if any.
bool NoteOf(const TPlayObject& p, const std::string& sId, TRecordMove& out) {
  for (TRecordMove& m : RecordMoves(p.m_sAttrJson))
    if (m.sId == sId) {
      out = std::move(m);
      return true;
    }
  return false;
}

// Runs after the record has been changed, so an exception from the kind's callback is logged and
// undoes nothing. A kind may leave the callback unset.
void Answered(TPlayObject& q, const TRecordMove& note, TMoveOutcome o) {
  TMoveKind kind;
  if (!FindMoveKind(note.sKind, kind) || !kind.answered) return;
  try {
    kind.answered(q, note, o);
  } catch (const std::exception& e) {
    OutErrorLog("move " + note.sId + " of " + q.m_sUserID + ": its answer failed", e);
  }
}

// A note of a move the ledger holds no new row of for this character: a
// request asked again (the ledger held its key before, or its row is in
// the record already) moved nothing, and what the note held goes back.
void UndoRepeat(TPlayObject& q, const std::string& sId, TMoveOutcome o) {
  // Without a note the record holds nothing for this move, so an answer that arrives twice changes
  // nothing the second time.
  TRecordMove note;
  if (!NoteOf(q, sId, note)) return;
  UndoMove(q, note);
  SaveMoved(q);
  Answered(q, note, o);
}

// The step belongs to the caller, so the lambdas copy the id, number and text they need; they may
// run on the players' threads after the step is gone.
void OnOutcome(const TMoveStep& step, TMoveOutcome o) {
  if (o == TMoveOutcome::Committed || o == TMoveOutcome::Before) {
    std::set<std::string> rowed;
    for (const TLedgerSide& side : step.sides) {
      if (side.nSeq <= 0) continue;
      rowed.insert(side.sUserID);
      OnMovePlayer(side.sUserID, [id = step.sId, seq = side.nSeq, text = side.sSide, o](TPlayObject& q) {
        // The row may have been applied before this call got its turn, for example by a log-on
        // load that read it from the ledger. Applying it again would double the move.
        if (seq <= RecordLedgerMark(q.m_sAttrJson)) {
          UndoRepeat(q, id, o);
          return;
        }
        TRecordMove note;
        // The note is read first because ApplyLedgerRow drops it, and the kind's answer still
        // needs its body.
        const bool noted = NoteOf(q, id, note);
        ApplyLedgerRow(q, id, seq, text);
        if (noted) Answered(q, note, o);
      });
    }
    // A Before answer goes on to the users without a row: they may have noted the repeated request
    // and would otherwise keep holding what they paid for it.
    if (o != TMoveOutcome::Before) return;
    // Asked again for a character the move was not of (another one's, or
    // a key alone): nothing of it is this character's.
    std::set<std::string> users{step.sUserID};
    for (const TLedgerSide& side : step.sides) users.insert(side.sUserID);
    for (const std::string& user : users)
      if (!user.empty() && rowed.count(user) == 0)
        OnMovePlayer(user, [id = step.sId, o](TPlayObject& q) { UndoRepeat(q, id, o); });
    return;
  }
  // The remaining outcomes moved nothing. The set makes a user who is both the step's owner and
  // one of its sides give back once.
  std::set<std::string> users{step.sUserID};
  for (const TLedgerSide& side : step.sides) users.insert(side.sUserID);
  for (const std::string& user : users) {
    if (user.empty()) continue;
    OnMovePlayer(user, [id = step.sId, o](TPlayObject& q) {
      TRecordMove note;
      if (!NoteOf(q, id, note)) return;
      {
        // The inner block ends the hold, and so requests the save, before the kind's answer runs.
        TMoveSaveHold hold(q);
        UndoMove(q, note);
        SaveMoved(q);
      }
      Answered(q, note, o);
    });
  }
}

std::atomic<std::uint64_t> g_MoveCounter{0};

std::int64_t RunStartMs() {
  // Set at the first call and unchanged for the rest of the run, so ids of one run share this part
  // and differ in the counter.
  static const std::int64_t start = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
  return start;
}

}  // namespace

// Zero changes are left out: money (1, -500) and (2, 0) with nothing else gives
// {"money":[[1,-500]],"out":[],"in":[]}. Bytes that are not valid UTF-8 are replaced, where a
// plain dump would throw.
std::string MoveSideText(const TMoveSide& side) {
  TSideJson j;
  j["money"] = TSideJson::array();
  for (const auto& [c, d] : side.money)
    if (d != 0) j["money"].push_back({c, d});
  j["out"] = side.out;
  j["in"] = side.in;
  // (Written only when there are some: the sides of other moves keep
  // their text.)
  for (const auto& [i, d] : side.vals)
    if (d != 0) j["vals"].push_back({i, d});
  if (!side.sWhy.empty()) j["why"] = side.sWhy;
  return j.dump(-1, ' ', false, TSideJson::error_handler_t::replace);
}

// Fails only for text that is not a JSON object. Missing keys leave their part empty and malformed
// entries are skipped, so "{}" reads as a side that moves nothing.
bool MoveSideFrom(const std::string& sText, TMoveSide& side) {
  side = {};
  const TSideJson j = TSideJson::parse(sText, nullptr, false);
  if (!j.is_object()) return false;
  if (auto it = j.find("money"); it != j.end() && it->is_array())
    for (const TSideJson& m : *it)
      if (m.is_array() && m.size() == 2 && m[0].is_number_integer() && m[1].is_number_integer())
        side.money.emplace_back(m[0].get<std::int32_t>(), m[1].get<std::int64_t>());
  if (auto it = j.find("vals"); it != j.end() && it->is_array())
    for (const TSideJson& m : *it)
      if (m.is_array() && m.size() == 2 && m[0].is_number_integer() && m[1].is_number_integer())
        side.vals.emplace_back(m[0].get<std::int32_t>(), m[1].get<std::int64_t>());
  for (const char* key : {"out", "in"})
    if (auto it = j.find(key); it != j.end() && it->is_array())
      for (const TSideJson& t : *it)
        if (t.is_string()) (key[0] == 'o' ? side.out : side.in).push_back(t.get<std::string>());
  if (auto it = j.find("why"); it != j.end() && it->is_string()) side.sWhy = it->get<std::string>();
  return true;
}

std::string MoveItemText(const TUserItem& item) { return UserItemAsString(&item, true); }

// The whole stack leaves the bag even when a part is wanted. Taking 3 of 10 writes the stack of 10
// to side.out and a remainder of 7 to side.in: a commit brings the 7 in, an undo returns the 10. A
// count below 1 or above the stack changes nothing.
bool MoveTakeItemPieces(TPlayObject& p, const std::string& sMakeIndex, std::int32_t nPieces, TMoveSide& side,
                        const std::string& sReason) {
  TUserItem* item = p.Bagt().GetItems(sMakeIndex);
  if (!item || nPieces <= 0) return false;
  const std::int32_t have = StackPieces(item->GetnOverLap());
  if (nPieces > have) return false;
  side.out.push_back(MoveItemText(*item));
  if (nPieces < have) {
    TUserItem rest;
    rest.CloneFrom(item);
    rest.SetnOverLap(have - nPieces);
    side.in.push_back(MoveItemText(rest));
  }
  // Comes last, since `item` points into the bag and both texts had to be made from it first.
  if (std::unique_ptr<TUserItem> gone = p.Bagt().DelItem1(sMakeIndex, sReason)) p.SendDelItems(*gone, 0);
  return true;
}

void RegisterMoveKind(const std::string& sKind, TMoveKind kind) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  g_MoveKinds[sKind] = std::move(kind);
}

bool MoveKindKnown(const std::string& sKind) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  auto it = g_MoveKinds.find(sKind);
  // A kind registered without a settle function counts as unknown, because nothing could post its
  // step.
  return it != g_MoveKinds.end() && it->second.settle;
}

std::string NewMoveId() {
  // The run's start keeps ids of two runs apart whatever the counters on
  // disk say.
  const TGameConfig* cfg = g_DataConfig.Get();
  // For server 3 the second id of a run reads "m3.", the start in milliseconds, ".2". The atomic
  // counter keeps ids made on different threads apart.
  return "m" + std::to_string(cfg ? cfg->nServerId : 0) + "." + std::to_string(RunStartMs()) + "." +
         std::to_string(++g_MoveCounter);
}

bool CanNoteMove(const TPlayObject& p, const std::string& sKind) {
  return MovesHere() && !p.DummyObject() && !p.IsHero() && !p.m_sUserID.empty() && MoveKindKnown(sKind);
}

// The side starts with number 0, which OnOutcome reads as "no ledger row". The token keeps the
// user counted as in flight for as long as the step or a copy of the token lives.
std::unique_ptr<TMoveStep> NewMoveStep(const std::string& sUserID, const TRecordMove& move) {
  auto step = std::make_unique<TMoveStep>();
  step->sId = move.sId;
  step->sUserID = sUserID;
  step->sKind = move.sKind;
  step->sBody = move.sBody;
  if (!move.sSide.empty()) step->sides.push_back({sUserID, move.sSide, 0});
  step->inflight = InFlightToken(sUserID);
  return step;
}

namespace {

// The kind's step of a begun move, posted; false when it did not start.
bool PostKindStep(const TMoveKind& kind, const std::string& sUserID, const TRecordMove& move) {
  // An exception counts as a step that did not start, so the caller takes its note back out of the
  // record.
  try {
    return kind.settle(sUserID, move);
  } catch (const std::exception& e) {
    OutErrorLog("move " + move.sId + " of " + sUserID + ": its step failed to start", e);
  }
  return false;
}

}  // namespace

// The side describes what the caller has already done to the record: its payments, or with bAll
// everything. False drops the note but returns no money or items; that stays with the caller. Call
// it on the player's own thread, as it edits the record's text.
bool BeginMove(TPlayObject& p, TRecordMove move, const TMoveSide& side, bool bAll) {
  if (!CanNoteMove(p, move.sKind)) return false;
  TMoveKind kind;
  if (!FindMoveKind(move.sKind, kind)) return false;
  move.sSide = MoveSideText(side);
  move.bAll = bAll;
  // Noted before the step is posted. An answer that found no note would take the record as
  // untouched and apply the whole side, charging the payments a second time.
  if (!RecordMoveAdd(p.m_sAttrJson, move)) {
    OutErrorLog("move " + move.sId + " of " + p.m_sUserID + " cannot be noted in its record; not begun");
    return false;
  }
  if (!PostKindStep(kind, p.m_sUserID, move)) {
    RecordMoveDrop(p.m_sAttrJson, move.sId);
    OutErrorLog("move " + move.sId + " (" + move.sKind + ") of " + p.m_sUserID +
                ": no game database worker takes it; not begun");
    return false;
  }
  SaveMoved(p);
  return true;
}

// Both records must already hold their full sides, hence bAll on both. The answer then just raises
// each mark and drops each note. If any part fails to start, neither record keeps a note.
bool BeginMovePair(TPlayObject& a, TRecordMove ma, const TMoveSide& sideA, TPlayObject& b, TRecordMove mb,
                   const TMoveSide& sideB) {
  if (!CanNoteMove(a, ma.sKind) || !CanNoteMove(b, mb.sKind)) return false;
  TMoveKind kind;
  if (!FindMoveKind(ma.sKind, kind)) return false;
  ma.sSide = MoveSideText(sideA);
  mb.sSide = MoveSideText(sideB);
  ma.bAll = mb.bAll = true;
  if (!RecordMoveAdd(a.m_sAttrJson, ma)) return false;
  if (!RecordMoveAdd(b.m_sAttrJson, mb)) {
    RecordMoveDrop(a.m_sAttrJson, ma.sId);
    return false;
  }
  // The pair's step: a's kind step, with b's side beside a's.
  TRecordMove both = ma;
  // The second side travels as text inside the JSON body, with its owner's user id; the step's own
  // side remains that of the first player.
  both.sBody = nlohmann::json{{"with", b.m_sUserID}, {"side", mb.sSide}}.dump();
  if (!PostKindStep(kind, a.m_sUserID, both)) {
    RecordMoveDrop(a.m_sAttrJson, ma.sId);
    RecordMoveDrop(b.m_sAttrJson, mb.sId);
    return false;
  }
  // One call names both players, so the exchange is not saved as two separate requests. It does
  // not look at t_SaveHolds, so an open TMoveSaveHold does not delay it.
  TPlayManager::SaveAfterMove(&a, &b);
  return true;
}

bool MoveNoted(const TPlayObject& p, const std::string& sId) { return RecordMoveHas(p.m_sAttrJson, sId); }

int MovesInFlight(const std::string& sUserID) {
  std::lock_guard<std::mutex> g(g_FlightMu);
  // Looked up with find, since operator[] would leave a zero entry behind and WaitNoFlight would
  // wait on it until its time ran out.
  auto it = g_InFlight.find(sUserID);
  return it == g_InFlight.end() ? 0 : it->second;
}

bool MoveStoreLinked() {
  std::lock_guard<std::mutex> g(g_MoveMu);
  return static_cast<bool>(g_MoveLink.rows) && static_cast<bool>(g_MoveLink.prune);
}

void SetMoveStoreLink(TMoveStoreLink link) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  g_MoveLink = std::move(link);
}

// Holds nest and are counted per player and thread, so a hold has to end on the thread that opened
// it.
TMoveSaveHold::TMoveSaveHold(TPlayObject& p) : m_p(p) { ++t_SaveHolds[&p].depth; }

TMoveSaveHold::~TMoveSaveHold() {
  auto it = t_SaveHolds.find(&m_p);
  if (it == t_SaveHolds.end() || --it->second.depth > 0) return;
  const bool pending = it->second.pending;
  // Erased before the save, so a later save request is not deferred and no entry remains under the
  // address of a player that may be freed.
  t_SaveHolds.erase(it);
  if (pending) TPlayManager::SaveAfterMove(&m_p);
}

// Rows must come in rising order. With the mark at 12, applying row 14 first would raise it to 14,
// and row 13 would then be taken as held and skipped.
void ApplyLedgerRow(TPlayObject& p, const std::string& sId, std::int64_t nSeq, const std::string& sSide) {
  if (nSeq <= RecordLedgerMark(p.m_sAttrJson)) {
    // Held already. A note of it now was begun again after the move
    // committed (a request repeated): it gives back what it held.
    TRecordMove again;
    if (NoteOf(p, sId, again)) {
      OutDebugLog("move " + sId + " of " + p.m_sUserID + " was asked again after it committed; nothing moves");
      TMoveSaveHold hold(p);
      GiveBack(p, again);
      SaveMoved(p);
    }
    return;
  }
  TMoveSaveHold hold(p);
  TMoveSide side;
  if (!MoveSideFrom(sSide, side)) {
    MoveLog("move " + sId + " for " + p.m_sUserID + ": its ledger row carries no readable side: " +
                sSide.substr(0, 400));
  } else {
    // Three cases: with no note the whole side is applied, with a note that is not bAll just the
    // received part, and with a bAll note nothing, as the record has it all.
    const std::vector<TRecordMove> notes = RecordMoves(p.m_sAttrJson);
    const auto note = std::find_if(notes.begin(), notes.end(), [&](const TRecordMove& m) { return m.sId == sId; });
    if (note == notes.end()) {
      // The record was stored before the move began (or lost since).
      MoveLog("move " + sId + ": " + p.m_sUserID + "'s record did not hold its side; applied now: " +
                  sSide.substr(0, 400));
      ApplySide(p, side, false, sId);
    } else if (!note->bAll) {
      ApplySide(p, side, true, sId);
    }
  }
  // Reached for an unreadable side too, so such a row is reported once and not at each log-on. The
  // mark and the note change under the same hold as the goods, so the save that follows carries
  // them together.
  RecordLedgerMarkRaise(p.m_sAttrJson, nSeq);
  RecordMoveDrop(p.m_sAttrJson, sId);
  SaveMoved(p);
}

// A note without a readable side is left in the record untouched, since there is nothing to tell
// what it held.
void UndoMove(TPlayObject& p, const TRecordMove& move) {
  TMoveSide side;
  if (move.sSide.empty() || !MoveSideFrom(move.sSide, side)) return;
  MoveLog("move " + move.sId + " (" + move.sKind + ") of " + p.m_sUserID +
              " did not commit; what it held goes back: " + move.sSide.substr(0, 400));
  GiveBack(p, move);
}

namespace {

// The mirror of ApplySide. For money (1, -500) and (2, 30) a bAll note returns 500 of currency 1
// and takes back 30 of currency 2; otherwise only the 500 is returned. Received items leave first,
// for the same reason of shared keys.
void GiveBack(TPlayObject& p, const TRecordMove& move) {
  TMoveSide side;
  if (move.sSide.empty() || !MoveSideFrom(move.sSide, side)) return;
  if (move.bAll)
    for (const std::string& t : side.in) ItemOut(p, t, move.sId);
  for (const std::string& t : side.out) ItemIn(p, t, move.sId);
  for (const auto& [c, d] : side.money)
    if (d < 0 || move.bAll) MoneyChange(p, c, -d, move.sId);
  for (const auto& [i, d] : side.vals)
    if (d < 0 || move.bAll) ValChange(p, i, -d, move.sId);
  RecordMoveDrop(p.m_sAttrJson, move.sId);
}

}  // namespace

bool SettleMovesAtLogon(TPlayObject& p) {
  if (!MovesHere() || p.DummyObject() || p.IsHero() || p.m_sUserID.empty()) return true;
  const TMoveStoreLink link = MoveLink();
  if (!link.rows) return true;
  const std::string user = p.m_sUserID;
  // Must precede the reading of the rows. A step that committed after that would have its note
  // taken for a failed move and given back, while its row still counted at the next log-on.
  if (!WaitNoFlight(user, kMoveLoadWaitMs)) {
    OutErrorLog("moves of " + user + " are still in flight after " + std::to_string(kMoveLoadWaitMs) +
                " ms; the log-on is refused");
    return false;
  }
  std::vector<TLedgerRow> rows;
  int logLeft = kMoveLogonLines;
  t_LogHeld = 0;
  // Clears the pointer on every way out, including the refusals below; `logLeft` is a local
  // variable and must not be reached after the return.
  struct TLogBudget {
    explicit TLogBudget(int& left) { t_LogLeft = &left; }
    ~TLogBudget() { t_LogLeft = nullptr; }
  } budget(logLeft);
  if (!link.rows(user, RecordLedgerMark(p.m_sAttrJson), rows)) {
    OutErrorLog("the move ledger of " + user + " cannot be read; the log-on is refused");
    return false;
  }
  TMoveSaveHold hold(p);
  // What the rows bring in and take out of the bag, to net items in
  // transit.
  std::multiset<std::string> ins, outs, netIn, netOut;
  {
    const std::int64_t mark = RecordLedgerMark(p.m_sAttrJson);
    const std::vector<TRecordMove> notes = RecordMoves(p.m_sAttrJson);
    for (const TLedgerRow& row : rows) {
      TMoveSide side;
      // Leaves out what ApplyLedgerRow will not apply. Netting an item of such a row would
      // suppress a real arrival or departure in another row.
      if (row.nSeq <= mark || !MoveSideFrom(row.sSide, side)) continue;
      const auto note = std::find_if(notes.begin(), notes.end(), [&](const TRecordMove& m) { return m.sId == row.sId; });
      if (note != notes.end() && note->bAll) continue;
      for (const std::string& t : side.in) ins.insert(KeyOfText(t));
      // With a note the outgoing items left the record when the move began, so just the arrivals
      // still count.
      if (note == notes.end())
        for (const std::string& t : side.out) outs.insert(KeyOfText(t));
    }
    // The intersection keeps the smaller count of each key: an item coming in twice and leaving
    // once is netted once. If row 7 brings an item and row 8 sends it on, both steps are skipped.
    std::set_intersection(ins.begin(), ins.end(), outs.begin(), outs.end(), std::inserter(netIn, netIn.end()));
    // Unreadable items share the empty key and would otherwise cancel each other out.
    netIn.erase(std::string());
    netOut = netIn;
  }
  bool changed = false;
  {
    // Ends with this block, because the undo loop below also goes through ItemIn and ItemOut and
    // must not have its items netted.
    struct TNetting {
      TNetting(std::multiset<std::string>& in, std::multiset<std::string>& out) {
        t_NetIn = &in;
        t_NetOut = &out;
      }
      ~TNetting() { t_NetIn = t_NetOut = nullptr; }
    } netting(netIn, netOut);
    for (const TLedgerRow& row : rows) {
      ApplyLedgerRow(p, row.sId, row.nSeq, row.sSide);
      changed = true;
    }
  }
  // Nothing is in flight, and the ledger holds none of what is left noted:
  // those moves never committed.
  std::size_t earlier = 0, undone = 0;
  // The loop runs over a parsed copy of the notes, so UndoMove may drop them from the record's
  // text meanwhile.
  for (const TRecordMove& m : RecordMoves(p.m_sAttrJson)) {
    if (m.sSide.empty()) {
      ++earlier;
      continue;
    }
    UndoMove(p, m);
    ++undone;
    changed = true;
  }
  if (earlier > 0)
    OutErrorLog(std::to_string(earlier) + " move note(s) of an earlier version in the record of " + user +
                " carry no side; kept as they are for the operator");
  if (t_LogHeld > 0)
    OutErrorLog("the log-on of " + user + " settled " + std::to_string(rows.size()) + " ledger row(s) and " +
                std::to_string(undone) + " begun move(s) given back; " + std::to_string(t_LogHeld) +
                " more line(s) of it were not written");
  if (changed) SaveMoved(p);
  // Takes the mark from m_sAttrJsonLoaded, not from the text just raised: the rows applied above
  // are not stored with the record yet, and would be needed again if that save were lost.
  if (link.prune) link.prune(user, RecordLedgerMark(p.m_sAttrJsonLoaded));
  return true;
}

void InstallPlayMoves() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayStep(TPlayStepKind::Logon, "open moves settled", [](TPlayObject& p) {
      // The step returns nothing, so a refused log-on is carried out by telling the player and
      // flagging an emergency close.
      if (!SettleMovesAtLogon(p)) {
        p.SysMsg("数据同步失败,请稍后重新登录", c_Red, t_Hint);
        p.SetEmergencyClose(1);
      }
    });
    SetMoveOutcomeSink(&OnOutcome);
  });
}

}  // namespace quarn
