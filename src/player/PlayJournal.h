#pragma once
// Notes kept in the player's saved record (its attribute JSON, an object)
// of steps that moved money or items with that record: saved in the same
// save as what moved, so a step found noted after a restart moved before
// and is not carried out again. One array of texts per key, the latest
// `kept` entries.
//
// Moves across two stores are noted apart (key "_moves", an object by move
// id): each note carries its kind and what the other store is to do (its
// body, JSON), and stays until that store holds the move; then it is
// dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

// Whether the record's attribute text notes `entry` under `key`.
bool RecordNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry);
// Notes `entry` under `key`, the oldest going beyond `kept`; false (the
// text kept as it is) when the text is neither empty nor a JSON object.
bool RecordNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::size_t kept);

// Dated notes: `key` holds an object of entries, each with the Unix time
// (seconds) it was noted, for steps a peer may ask again for a while.
// Has: whether `entry` is noted there. Add: notes it at `nowUnix`, drops
// the notes older than `keepSecs`, then the oldest beyond `most`
// (`droppedEarly`, when given, counts those, younger than `keepSecs`);
// false (the text kept as it is) when the text is neither empty nor a JSON
// object.
bool RecordDatedNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry);
bool RecordDatedNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::int64_t nowUnix,
                        std::int64_t keepSecs, std::size_t most, std::size_t* droppedEarly = nullptr);
// One move the record began and the game database has not yet answered
// (player/PlayMoves.h): its kind, what the kind's step writes there (its
// body), the record's side of it (a TMoveSide text) and how much of that
// side the record holds already: what it pays (money given, items out), or
// the whole side (`bAll`).
struct TRecordMove {
  TRecordMove(std::string id = {}, std::string kind = {}, std::string body = {}, std::string side = {},
              bool all = false)
      : sId(std::move(id)), sKind(std::move(kind)), sBody(std::move(body)), sSide(std::move(side)), bAll(all) {}
  std::string sId;
  std::string sKind;
  std::string sBody;  // JSON text (empty: none)
  std::string sSide;  // JSON text; empty: a note of an earlier version, which carried no side
  bool bAll = false;
};
// The key of the record's ledger mark: the last row of the game database's
// move ledger that the record holds (the rows of one character are
// numbered in commit order; the mark only grows).
inline constexpr std::string_view kRecordLedgerKey = "_ledger";
std::int64_t RecordLedgerMark(const std::string& sAttrJson);
// Raises the mark to `seq` (a lower one is kept); false when the text is
// neither empty nor a JSON object.
bool RecordLedgerMarkRaise(std::string& sAttrJson, std::int64_t seq);
// The record's key of its open moves.
inline constexpr std::string_view kRecordMovesKey = "_moves";
// Notes the move (a note of the same id is replaced); false (the text kept
// as it is) when the text is neither empty nor a JSON object, or the body
// is no JSON.
bool RecordMoveAdd(std::string& sAttrJson, const TRecordMove& move);
// Drops the note of the move; false when there was none.
bool RecordMoveDrop(std::string& sAttrJson, const std::string& sId);
bool RecordMoveHas(const std::string& sAttrJson, const std::string& sId);
// Every open move, in the order noted (a damaged entry is left out).
std::vector<TRecordMove> RecordMoves(const std::string& sAttrJson);

}  // namespace quarn
