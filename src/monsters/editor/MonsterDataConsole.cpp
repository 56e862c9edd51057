/*
 * Serves the monster and attack sheets as JSON over console routes: reading both lists, loading
 * them, saving or deleting one record, and building an attack list text. The column tables drive
 * everything, since each column names a field and points to its number or text member, so reading
 * and writing share one description. A save checks the body first, changes the record in memory,
 * then asks the manager to write it and undoes the change if that is refused. Each handler fetches
 * the manager anew and answers 503 while there is none.
 */
#include "monsters/editor/MonsterDataConsole.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/console/ConsoleRoutes.h"
#include "foundation/Log.h"
#include "monsters/editor/MonsterDataManager.h"

namespace quarn {

namespace {

using json = nlohmann::json;

TConsoleReply JsonReply(int status, const json& j) {
  // Text that is not valid UTF-8 gets replacement characters; the default handling would throw
  // while the reply is being built. The -1 keeps the output on one line.
  return {status, j.dump(-1, ' ', false, json::error_handler_t::replace)};
}

TConsoleReply Refused(int status, const std::string& error) { return JsonReply(status, {{"ok", false}, {"error", error}}); }

template <class T>
json RecordJson(const T& r, const std::vector<TSheetColumn<T>>& cols) {
  json j = json::object();
  for (const auto& c : cols) {
    // A column has either a number member or a text member; a null num means text.
    if (c.num)
      j[c.name] = r.*(c.num);
    else
      j[c.name] = r.*(c.text);
  }
  return j;
}

template <class T>
json ListJson(const std::vector<std::unique_ptr<T>>& list, const std::vector<TSheetColumn<T>>& cols) {
  json a = json::array();
  for (const auto& p : list) a.push_back(RecordJson(*p, cols));
  return a;
}

template <class T>
json ColumnNames(const std::vector<TSheetColumn<T>>& cols) {
  // An array keeps the order of the sheet's columns, which the keys of a JSON object would lose to
  // sorting.
  json a = json::array();
  for (const auto& c : cols) a.push_back(c.name);
  return a;
}

// A whole 32-bit number from a JSON number or a decimal text.
bool WholeValue(const json& v, std::int32_t& out) {
  std::int64_t n = 0;
  // A number written with a fraction, even 5.0, is not an integer to the parser and is refused.
  if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_string()) {
    const std::string t = v.get<std::string>();
    std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    // Refuses an empty text or a bare sign. The limit of 10 digits means stoll below cannot
    // overflow, but it also counts leading zeros, so 00000000012 is refused.
    if (t.size() <= i || t.size() - i > 10) return false;
    for (std::size_t k = i; k < t.size(); ++k)
      if (t[k] < '0' || t[k] > '9') return false;
    n = std::stoll(t);
  } else {
    return false;
  }
  // Ten digits can still be too large for 32 bits: 2147483648 gets this far and is refused,
  // 2147483647 is taken.
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(n);
  return true;
}

// Copies the given fields onto `r`; the error names the first bad one.
template <class T>
bool ApplyFields(const json& rec, T& r, const std::vector<TSheetColumn<T>>& cols, std::string& err) {
  // Fields set before the bad one stay changed in r, so the caller must pass a copy. The keys come
  // in sorted order, which decides which bad field is named first.
  for (auto it = rec.begin(); it != rec.end(); ++it) {
    auto c = std::find_if(cols.begin(), cols.end(), [&](const auto& col) { return it.key() == col.name; });
    if (c == cols.end()) {
      err = "unknown field " + it.key();
      return false;
    }
    if (c->num) {
      std::int32_t v = 0;
      if (!WholeValue(it.value(), v)) {
        err = it.key() + " must be a whole number";
        return false;
      }
      r.*(c->num) = v;
    } else {
      if (!it.value().is_string()) {
        err = it.key() + " must be a text";
        return false;
      }
      r.*(c->text) = it.value().get<std::string>();
    }
  }
  return true;
}

json MessagesJson(const TMonsterDataManager& m) {
  json a = json::array();
  for (const auto& msg : m.Messages()) a.push_back({{"text", msg.text}, {"caption", msg.caption}});
  return a;
}

// One record's change, addition or deletion, written to its sheet.
template <class T, class TSave>
TConsoleReply SaveRecord(TMonsterDataManager& m, std::vector<std::unique_ptr<T>>& list,
                         const std::vector<TSheetColumn<T>>& cols, const std::string& body, const std::string& who,
                         const char* what, TSave save) {
  // Parsing without exceptions gives a discarded value for bad text, which the next test turns
  // into a 400.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("record") || !j["record"].is_object())
    return Refused(400, "body must be {\"record\": {field: value, ...}, \"delete\": bool}");
  // Only a JSON true deletes. A text "true" or a 1 is taken as an ordinary save.
  const bool del = j.contains("delete") && j["delete"].is_boolean() && j["delete"].get<bool>();
  const json& rec = j["record"];
  // The first column must be the numeric key of the sheet; the search below reads it through num
  // without a test.
  const char* key = cols.front().name;
  std::int32_t id = 0;
  if (!rec.contains(key) || !WholeValue(rec[key], id) || id <= 0)
    return Refused(400, std::string(key) + " must be a whole number above 0");
  // Keeps the reply to the messages of this one request.
  m.ClearMessages();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& p) { return (*p).*(cols.front().num) == id; });
  T* existing = found == list.end() ? nullptr : found->get();
  bool ok = false;
  if (del) {
    if (!existing) return Refused(404, std::string("no ") + what + " " + std::to_string(id));
    // The mark is set for the save to see and is taken back if the save is refused, so the record
    // stays in use.
    existing->bDelete = true;
    ok = save(existing);
    if (!ok) existing->bDelete = false;
  } else {
    // Changes are made on a copy, so a bad field leaves the list untouched. Fields not sent keep
    // their present values, or the defaults of T for a new record.
    T candidate = existing ? *existing : T{};
    std::string err;
    if (!ApplyFields(rec, candidate, cols, err)) return Refused(400, err);
    candidate.bMod = true;
    if (existing) {
      // Kept to restore the whole record, bMod included, when the save is refused.
      T before = *existing;
      *existing = candidate;
      ok = save(existing);
      if (!ok) *existing = before;
    } else {
      // The new record joins the list before it is saved, so save works on the listed object. Both
      // the pop_back on refusal and the reply below take the last entry to be this record, so save
      // must not reorder the list.
      list.push_back(std::make_unique<T>(candidate));
      T* added = list.back().get();
      ok = save(added);
      if (!ok) list.pop_back();
    }
  }
  OutDebugLog("[MonData] " + who + (del ? " deleted " : " saved ") + what + " " + std::to_string(id) + ": " +
              (ok ? "written" : "refused"));
  json reply{{"ok", ok}, {"messages", MessagesJson(m)}};
  // After a deletion the record is not touched again. Otherwise it is read back from the list, so
  // the reply shows whatever the save made of it.
  if (ok && !del) {
    if (T* now = existing ? existing : list.back().get()) reply["record"] = RecordJson(*now, cols);
  }
  return JsonReply(ok ? 200 : 409, reply);
}

}  // namespace

// Each route keeps its own copy of model and calls it per request, so a manager created or removed
// later is noticed without registering again.
void RegisterMonsterDataConsoleRoutes(std::function<TMonsterDataManager*()> model) {
  RegisterConsoleRoute({"GET", "/api/mondata", [model](const std::string&, const std::string&) {
                          TMonsterDataManager* m = model();
                          if (!m) return Refused(503, "the monster editor does not exist");
                          return JsonReply(200, {{"ok", true},
                                                 {"monsterColumns", ColumnNames(MonsterColumns())},
                                                 {"attackColumns", ColumnNames(MonAttackColumns())},
                                                 {"monsters", ListJson(m->MonsterList, MonsterColumns())},
                                                 {"attacks", ListJson(m->MonAttackList, MonAttackColumns())},
                                                 {"maxIdx", m->GetMonMaxIdx()},
                                                 {"maxAttackId", m->GetMAttackMaxID()}});
                        }});
  RegisterConsoleRoute({"POST", "/api/mondata/load", [model](const std::string&, const std::string& who) {
                          TMonsterDataManager* m = model();
                          if (!m) return Refused(503, "the monster editor does not exist");
                          m->ClearMessages();
                          // A failed load answers 409, still with the list sizes and the manager's
                          // messages, so the user can see what is in memory and why it failed.
                          const bool ok = m->LoadMonData();
                          OutDebugLog("[MonData] " + who + " loaded the monster sheets: " + (ok ? "ok" : "failed"));
                          return JsonReply(ok ? 200 : 409, {{"ok", ok},
                                                            {"monsters", m->MonsterList.size()},
                                                            {"attacks", m->MonAttackList.size()},
                                                            {"messages", MessagesJson(*m)}});
                        }});
  RegisterConsoleRoute({"POST", "/api/mondata/monster", [model](const std::string& body, const std::string& who) {
                          TMonsterDataManager* m = model();
                          if (!m) return Refused(503, "the monster editor does not exist");
                          TConsoleReply r = SaveRecord(*m, m->MonsterList, MonsterColumns(), body, who, "monster",
                                                       [m](TMonsterData* rec) { return m->SaveMon(rec); });
                          // Puts a new or renumbered entry in its place, after SaveRecord is done
                          // with the end of the list. Only the owning pointers move, so the
                          // records keep their addresses, and equal ones keep their order.
                          std::stable_sort(m->MonsterList.begin(), m->MonsterList.end(), [](const auto& a, const auto& b) {
                            return TMonsterDataManager::CompareMon(*a, *b) < 0;
                          });
                          return r;
                        }});
  RegisterConsoleRoute({"POST", "/api/mondata/attack", [model](const std::string& body, const std::string& who) {
                          TMonsterDataManager* m = model();
                          if (!m) return Refused(503, "the monster editor does not exist");
                          return SaveRecord(*m, m->MonAttackList, MonAttackColumns(), body, who, "attack",
                                            [m](TMonAttackData* rec) { return m->SaveMonAttack(rec); });
                        }});
  RegisterConsoleRoute({"POST", "/api/mondata/attacklist", [model](const std::string& body, const std::string&) {
                          TMonsterDataManager* m = model();
                          if (!m) return Refused(503, "the monster editor does not exist");
                          json j = json::parse(body, nullptr, false);
                          // Both fields may be left out, but one of another type, null included,
                          // is refused here because value() below would throw on it.
                          if (j.is_discarded() || !j.is_object() || (j.contains("ids") && !j["ids"].is_string()) ||
                              (j.contains("separator") && !j["separator"].is_string()))
                            return Refused(400, "body must be {\"ids\": text, \"separator\": text}");
                          const std::string ids = j.value("ids", std::string());
                          // A comma is used only when no separator is sent; an empty one is passed
                          // on as it is.
                          const std::string sep = j.value("separator", std::string(","));
                          return JsonReply(200, {{"ok", true}, {"text", m->GetMonAttackList(ids, sep)}});
                        }});
}

}  // namespace quarn
