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
// One open move of the record.
struct TRecordMove {
  std::string sId;
  std::string sKind;
  std::string sBody;  // JSON text (empty: none)
};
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
