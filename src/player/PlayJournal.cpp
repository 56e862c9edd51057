/*
 * Keeps notes inside a record's attribute text, a JSON object: capped lists, dated notes, moves
 * with their bodies, and a number that is only raised. Nothing is held between calls. The writers
 * parse the text into an ordered copy, change that copy and assign the text back last, so a false
 * return leaves the caller's text as it was. The readers answer false, zero or an empty list when
 * the text is empty or is not an object.
 */
#include "player/PlayJournal.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace quarn {

namespace {

using TNoteJson = nlohmann::ordered_json;

// The record's attribute text as an object (empty: a new one); false for
// anything else.
bool ParseAttr(const std::string& sAttrJson, TNoteJson& j) {
  // With exceptions off, broken text parses to a discarded value, which fails the object test
  // below.
  j = sAttrJson.empty() ? TNoteJson::object() : TNoteJson::parse(sAttrJson, nullptr, false);
  return j.is_object();
}

// Compact output; bytes that are not valid UTF-8 are replaced, where the default handler would
// throw.
std::string DumpAttr(const TNoteJson& j) { return j.dump(-1, ' ', false, TNoteJson::error_handler_t::replace); }

}  // namespace

bool RecordNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry) {
  if (sAttrJson.empty()) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [&entry](const nlohmann::json& v) { return v.is_string() && v == entry; });
}

// Appends without looking for duplicates, then trims from the front: with kept 2, adding c to [a,
// b] leaves [b, c].
bool RecordNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::size_t kept) {
  // Ordered: the record's other keys keep their order.
  TNoteJson j;
  if (!ParseAttr(sAttrJson, j)) return false;
  TNoteJson& list = j[std::string(key)];
  if (!list.is_array()) list = TNoteJson::array();
  list.push_back(entry);
  while (list.size() > kept) list.erase(list.begin());
  sAttrJson = DumpAttr(j);
  return true;
}

bool RecordDatedNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry) {
  if (sAttrJson.empty()) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(key);
  return it != j.end() && it->is_object() && it->contains(entry);
}

bool RecordDatedNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::int64_t nowUnix,
                        std::int64_t keepSecs, std::size_t most, std::size_t* droppedEarly) {
  TNoteJson j;
  if (!ParseAttr(sAttrJson, j)) return false;
  // This reference points into j's own storage; adding another key to j while it is in use could
  // leave it dangling.
  TNoteJson& notes = j[std::string(key)];
  if (!notes.is_object()) notes = TNoteJson::object();
  notes[entry] = nowUnix;
  // Oldest first: the order they were noted in.
  TNoteJson kept = TNoteJson::object();
  for (auto it = notes.begin(); it != notes.end(); ++it) {
    // A note without an integer time counts as time 0, so it is normally long expired.
    const std::int64_t at = it->is_number_integer() ? it->get<std::int64_t>() : 0;
    // A note exactly keepSecs old stays: at time 1000 with keepSecs 100, one from 900 is kept and
    // one from 899 goes.
    if (it.key() == entry || nowUnix - at <= keepSecs) kept[it.key()] = *it;
  }
  std::size_t early = 0;
  // One note always survives, even when most is 0. Only notes removed by this cap are counted as
  // early, not the expired ones.
  while (kept.size() > most && kept.size() > 1) {
    kept.erase(kept.begin());
    ++early;
  }
  if (droppedEarly) *droppedEarly = early;
  notes = std::move(kept);
  sAttrJson = DumpAttr(j);
  return true;
}

// A move with an id already present replaces the old one. The body may be any JSON value, but the
// side must be an object.
bool RecordMoveAdd(std::string& sAttrJson, const TRecordMove& move) {
  if (move.sId.empty()) return false;
  TNoteJson j;
  if (!ParseAttr(sAttrJson, j)) return false;
  // An empty body is stored as null, which RecordMoves turns back into an empty string.
  TNoteJson body = move.sBody.empty() ? TNoteJson() : TNoteJson::parse(move.sBody, nullptr, false);
  if (body.is_discarded()) return false;
  TNoteJson& moves = j[std::string(kRecordMovesKey)];
  if (!moves.is_object()) moves = TNoteJson::object();
  TNoteJson note{{"k", move.sKind}, {"b", std::move(body)}};
  if (!move.sSide.empty()) {
    TNoteJson side = TNoteJson::parse(move.sSide, nullptr, false);
    if (!side.is_object()) return false;
    note["s"] = std::move(side);
    // The flag is stored only beside a side; without one, bAll reads back as its default.
    note["a"] = move.bAll ? 1 : 0;
  }
  moves[move.sId] = std::move(note);
  sAttrJson = DumpAttr(j);
  return true;
}

bool RecordMoveDrop(std::string& sAttrJson, const std::string& sId) {
  TNoteJson j;
  if (sAttrJson.empty() || !ParseAttr(sAttrJson, j)) return false;
  const auto it = j.find(kRecordMovesKey);
  if (it == j.end() || !it->is_object() || it->erase(sId) == 0) return false;
  // The last move takes the whole key with it, so no empty object stays in the text.
  if (it->empty()) j.erase(it);
  sAttrJson = DumpAttr(j);
  return true;
}

bool RecordMoveHas(const std::string& sAttrJson, const std::string& sId) {
  // The text search spares a parse when the id is absent, and relies on ids that JSON writes
  // unescaped. A hit may lie in another key or a body, so the parse still decides.
  if (sAttrJson.empty() || sAttrJson.find(sId) == std::string::npos) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(kRecordMovesKey);
  return it != j.end() && it->is_object() && it->contains(sId);
}

// Returns the moves in stored order, skipping entries that are not objects or lack a string kind.
std::vector<TRecordMove> RecordMoves(const std::string& sAttrJson) {
  std::vector<TRecordMove> out;
  TNoteJson j;
  if (sAttrJson.empty() || !ParseAttr(sAttrJson, j)) return out;
  const auto it = j.find(kRecordMovesKey);
  if (it == j.end() || !it->is_object()) return out;
  for (auto m = it->begin(); m != it->end(); ++m) {
    if (!m->is_object()) continue;
    const auto k = m->find("k");
    if (k == m->end() || !k->is_string()) continue;
    const auto b = m->find("b");
    std::string body;
    if (b != m->end() && !b->is_null()) body = b->dump(-1, ' ', false, TNoteJson::error_handler_t::replace);
    TRecordMove move{m.key(), k->get<std::string>(), std::move(body)};
    if (const auto sd = m->find("s"); sd != m->end() && sd->is_object()) {
      move.sSide = sd->dump(-1, ' ', false, TNoteJson::error_handler_t::replace);
      const auto a = m->find("a");
      move.bAll = a != m->end() && a->is_number_integer() && a->get<std::int64_t>() != 0;
    }
    out.push_back(std::move(move));
  }
  return out;
}

std::int64_t RecordLedgerMark(const std::string& sAttrJson) {
  if (sAttrJson.empty() || sAttrJson.find(kRecordLedgerKey) == std::string::npos) return 0;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return 0;
  const auto it = j.find(kRecordLedgerKey);
  return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// A lower or equal seq still returns true but keeps the mark: at 7, seq 5 leaves 7 and seq 9 makes
// it 9. A missing or non-integer mark takes seq as it is.
bool RecordLedgerMarkRaise(std::string& sAttrJson, std::int64_t seq) {
  TNoteJson j;
  if (!ParseAttr(sAttrJson, j)) return false;
  TNoteJson& mark = j[std::string(kRecordLedgerKey)];
  if (!mark.is_number_integer() || mark.get<std::int64_t>() < seq) mark = seq;
  sAttrJson = DumpAttr(j);
  return true;
}

}  // namespace quarn
